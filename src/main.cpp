#include "App/AppCommands.h"
#include "App/AppDelegate.h"
#include "App/EditorAssistantBridge.h"
#include "App/LaunchGate.h"
#include "App/QuitGuard.h"
#include "App/SingleInstance.h"
#include "App/StopSignals.h"
#include "App/Updater.h"
#include "App/Views/LaunchDialogs.h"
#include "App/Views/MainWindow.h"
#include "App/Views/MarkdownGuideView.h"
#include "App/Views/SettingsView.h"
#include "App/Views/WindowDestroyWatch.h"
#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Assistant/Keyring/SystemKeyring.h"
#include "Assistant/Providers/KeychainProviderFactory.h"
#include "Assistant/Views/AIAssistantPanelView.h"
#include "Base/AppError.h"
#include "Base/AppLanguage.h"
#include "Base/InterfaceBinding.h"
#include "Base/Settings.h"
#include "Base/Views/ScaledFont.h"
#include "Base/Views/WindowFitter.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/EditorView.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Export/EmailComposer.h"
#include "Export/Views/ExportSheetView.h"
#include "Export/Views/PdfPrintEngine.h"
#include "Library/NoteListController.h"
#include "Library/SidebarController.h"
#include "Library/Views/NoteListDialogs.h"
#include "Library/Views/NoteListView.h"
#include "Library/Views/SidebarView.h"
#include "Platform/Views/AppearancePalette.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/SystemAppearance.h"
#include "Rendering/Theme.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Model/Schema/StoreLock.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

// How long after start-up the web engine is started: the window has shown
// its notes by then, and a user rarely opens a note sooner.
static constexpr int webEngineStartDelayMs = 400;
// When the guide's window is made, hidden: after the first note's views,
// before most users ask for it.
static constexpr int guideAheadDelayMs = 1500;

// The web engine will not start as root with its sandbox on: the window
// would stay empty and the program end without a word.
static bool webEngineSandboxBlocksRoot()
{
    return ::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
        !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

// The editor whose typing is stored should the program end by exit() from
// inside Qt, past the quit guard: a display connection that breaks (another
// program's XKillClient, the display server gone) ends it that way. Set
// while the event loop runs.
static EditorViewModel *editorAtExit = nullptr;

static void storeTypingAtExit()
{
    if (editorAtExit && QThread::currentThread() == QCoreApplication::instance()->thread())
        editorAtExit->finishStoring();
}

int main(int argc, char *argv[])
{
    // The web engine learns its URL schemes and shares GL contexts only when
    // told before the application object exists.
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebEnginePreview::drawInSoftware();
    QApplication app(argc, argv);
    // SIGTERM, SIGHUP and SIGINT are heard from here on. Until the window
    // is shown, the first ends the start-up at its next step, closing an
    // alert on screen; a second ends it at once.
    StopSignals stopSignals;
    stopSignals.setStartingUp(true);
    bool stopRequested = false;
    LaunchGate *waitingGate = nullptr;
    const QMetaObject::Connection startUpStop =
        QObject::connect(&stopSignals, &StopSignals::received, [&] {
            stopRequested = true;
            if (waitingGate)
                waitingGate->stopWaiting();
            if (QWidget *alert = QApplication::activeModalWidget())
                alert->close();
        });
    const auto stoppedWhileStarting = [&] {
        stopSignals.readNow();
        return stopRequested;
    };
    QApplication::setApplicationName(QStringLiteral("qel Folian"));
    QApplication::setApplicationDisplayName(QStringLiteral("qel Folian"));
    QApplication::setOrganizationName(QStringLiteral("qel Folian"));
    QApplication::setApplicationVersion(QStringLiteral(QF_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("qel-folian"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/qel-folian.svg")));
    // The main window's close ends the program, also while the guide or the
    // settings window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window opens within its screen, at any scale factor.
    WindowFitter windowFitter;
    app.installEventFilter(&windowFitter);

    // The engine's report of its graphics set-up stays off the terminal.
    WebEnginePreview::quietStartReport();

    // Start-up, in order: the file-open service, the shared state, the
    // settings with the interface language and size, the store, the
    // updater, the themes. Each shared object is made here once and handed
    // to whoever needs it.
    AppNotifications notifications;
    PendingLocalFiles pendingLocalFiles;
    AppDelegate appDelegate(notifications, pendingLocalFiles, &BookmarkManager::makeBookmarkData);
    AppState appState;
    Settings settings(Settings::userSettingsFile());
    InterfaceBinding interface(settings);
    ScaledFont::followInterfaceSize(interface);
    // Read before the store is opened: a launch that waits for a running
    // instance shows its windows in the user's theme.
    ThemeManager themes(ThemeManager::defaultThemesDirectory(), settings,
                        SystemAppearance::prefersDark);

    // Files given on the command line. One instance at a time has the
    // store open; a later launch hands its files to it and ends.
    const QStringList paths = QApplication::arguments().mid(1);
    const QString storePath = PersistenceController::defaultStorePath();
    StoreLock storeLock(storePath);
    // Listens once the gate opens the store; without a socket the program
    // runs on, and its later launches then wait for the lock instead. One
    // socket per store: a launch hands its files only to the program of
    // its own store.
    SingleInstance instance(SingleInstance::defaultServerName(storePath));
    {
        AppearancePalette::apply(themes.currentTheme().appearance == Theme::Appearance::Dark);
        LaunchDialogs launchDialogs;
        LaunchGate gate(storeLock, instance, paths, launchDialogs);
        launchDialogs.setStopWaiting([&gate] { gate.stopWaiting(); });
        if (stoppedWhileStarting())
            return 0;
        waitingGate = &gate;
        const LaunchGate::Outcome outcome = gate.decide();
        waitingGate = nullptr;
        if (stoppedWhileStarting())
            return 0;
        switch (outcome) {
        case LaunchGate::Outcome::openStore:
            break;
        case LaunchGate::Outcome::handedOver:
            return 0;
        case LaunchGate::Outcome::notAnswering:
        case LaunchGate::Outcome::stopped:
        case LaunchGate::Outcome::unguarded:
            return 1;
        }
    }
    if (webEngineSandboxBlocksRoot()) {
        const QString reason = AppLanguage::pick(
            QStringLiteral(
                "qel Folian: uruchomiony jako root wymaga zmiennej "
                "QTWEBENGINE_DISABLE_SANDBOX=1 (albo uruchom go jako zwykły użytkownik)."),
            QStringLiteral("qel Folian: running as root needs QTWEBENGINE_DISABLE_SANDBOX=1 "
                           "in the environment (or run it as a regular user)."));
        std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    std::unique_ptr<PersistenceController> store;
    try {
        store = std::make_unique<PersistenceController>(storePath);
    } catch (const AppError &error) {
        // The controller has printed the cause; without a store there is
        // nothing the application can show.
        QMessageBox::critical(nullptr, QStringLiteral("qel Folian"), error.message());
        return 1;
    }
    // Opened without its lock file: the socket keeps later launches out,
    // and the user learns what is wrong with the file.
    if (!storeLock.isHeld() && !stoppedWhileStarting())
        LaunchDialogs::showRunningWithoutLock(storeLock.path(), storeLock.unavailableReason());
    if (!settings.isStored() && !stoppedWhileStarting())
        LaunchDialogs::showSettingsNotStored(settings.fileName());
    if (!store->setAsideLog().isEmpty() && !stoppedWhileStarting())
        LaunchDialogs::showLogSetAside(store->setAsideLog());
    if (stoppedWhileStarting())
        return 0;
    Updater updater(QUrl(settings.updateFeedURL()), QApplication::applicationVersion());
    updater.start();

    // The assistant's API keys live in the desktop's keyring.
    SystemKeyring keyring(KeychainService::serviceName);
    KeychainService keychain(keyring);

    AppCommands commands(appState, notifications, settings);
    NoteListDialogs noteListDialogs;
    NoteListController noteList(appState, notifications, pendingLocalFiles, noteListDialogs);
    auto *noteListView = new NoteListView(noteList, appState, notifications);
    noteListDialogs.setParentWidget(noteListView);
    SidebarController sidebar(appState, notifications);
    auto *sidebarView = new SidebarView(sidebar, appState);
    // Notes the list creates, archives, trashes or deletes change the counts;
    // the sidebar reads them once the list has shown the change.
    QObject::connect(&noteList.model(), &NoteListViewModel::countChanged, &sidebar,
                     &SidebarController::scheduleRefresh);
    // The editor's model: the open note (the one selected in the list),
    // its saves and its preview. Made before the window, it goes after it,
    // and its writer stores the last saves before the store closes.
    EditorViewModel editor(themes, settings, notifications, store->viewContext());
    EditorScreenRules::followSelection(editor, appState);
    // The editor, with the reader window, the mail program and the
    // assistant's panel beside it.
    ReaderWindowController reader(themes);
    auto *editorView = new EditorView(editor, appState, notifications, themes, reader);
    KeychainProviderFactory providers(keychain, settings);
    AIAssistantViewModel assistant(settings, providers);
    EditorAssistantBridge assistantBridge(editor, assistant, appState);
    auto *assistantPanel = new AIAssistantPanelView(assistant, &assistantBridge);
    QObject::connect(assistantPanel, &AIAssistantPanelView::closeRequested, &appState,
                     [&appState] { appState.setAIAssistantVisible(false); });
    editorView->setAssistantPanel(assistantPanel);
    // A new note is written at once: the caret goes to its text.
    QObject::connect(&noteList, &NoteListController::noteCreated, editorView,
                     &EditorView::focusNoteText);
    EmailComposer mail;
    editorView->setMailProgram(
        [&mail](const QString &subject, const QString &html,
                std::function<void(const QString &)> done) {
            mail.composeEmail(subject, html,
                              [done = std::move(done)](EmailComposer::Outcome outcome) {
                                  done(EmailComposer::outcomeText(outcome));
                              });
        });

    // PDF exports share one web profile and page for the whole session.
    PdfPrintEngine pdfEngine;
    MainWindow window(appState, notifications, commands, themes, &updater,
                      MainWindowColumns{sidebarView, noteListView, editorView});
    window.setSettingsWindowFactory(
        [&] { return new SettingsView(settings, themes, keychain, &window); });
    QObject::connect(assistantPanel, &AIAssistantPanelView::openSettingsRequested, &window,
                     &MainWindow::openAssistantSettings);
    window.setMarkdownGuideWindowFactory([&] { return new MarkdownGuideView(themes); });
    // The export takes the note with the text as typed, not as last saved.
    window.setExportSheetFactory([&](const Note &note, QWidget *parent) -> QDialog * {
        const std::optional<Note> open = editor.currentNote();
        return new ExportSheetView(open && open->id == note.id ? *open : note, themes, settings,
                                   &store->viewContext(), pdfEngine, parent);
    });
    QObject::connect(&window, &MainWindow::closed, &app, &QApplication::quit);
    // Quitting, by the window or by a signal (logout, shutdown, kill,
    // Ctrl+C in a terminal), first stores the typing not stored yet.
    QuitGuard quitGuard(editor);
    window.setQuitGuard(&quitGuard);
    QObject::connect(&quitGuard, &QuitGuard::quit, &app, &QApplication::quit);
    QObject::connect(&appDelegate, &AppDelegate::raiseWindowRequested, &window,
                     &MainWindow::bringToFront);
    QObject::connect(&appDelegate, &AppDelegate::filesNotOpened, &noteList.localFiles(),
                     &LocalFileOpener::reportNotOpened);
    QObject::connect(&instance, &SingleInstance::pathsReceived, &window,
                     [&](const QStringList &received) {
                         if (received.isEmpty())
                             window.bringToFront();
                         else
                             appDelegate.openURLs(AppDelegate::fileURLs(received));
                     });
    // The last look before the window: from here on a signal quits as
    // quitting does, through the guard.
    if (stoppedWhileStarting())
        return 0;
    QObject::disconnect(startUpStop);
    stopSignals.setStartingUp(false);
    QObject::connect(&stopSignals, &StopSignals::received, &quitGuard, &QuitGuard::quitOnSignal);
    // Another program destroying the window closes it as the user would.
    WindowDestroyWatch destroyWatch(window, [&window] { window.close(); });
    editorAtExit = &editor;
    std::atexit(&storeTypingAtExit);
    window.show();
    sidebar.initialLoad(store->viewContext());
    noteList.initialLoad(store->viewContext());
    appDelegate.openURLs(AppDelegate::fileURLs(paths));
    // The web engine starts while the window waits for the user's first act,
    // not when the first note's preview needs it.
    // Then, a turn later, the note's views are made ready for the first note.
    QTimer::singleShot(webEngineStartDelayMs, &window, [editorView] {
        WebEnginePreview::startEngine();
        QTimer::singleShot(0, editorView, &EditorView::prepareNoteViews);
    });
    QTimer::singleShot(guideAheadDelayMs, &window, &MainWindow::prepareMarkdownGuide);
    const int status = app.exec();
    editorAtExit = nullptr;
    return status;
}
