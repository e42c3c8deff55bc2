#include "App/Views/MainMenus.h"

#include "App/AppCommands.h"
#include "App/Updater.h"
#include "Base/AppLanguage.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

MainMenus::MainMenus(QMenuBar *menuBar, AppState &appState, AppNotifications &notifications,
                     AppCommands &commands, Updater *updater, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
{
    AppNotifications *hub = &notifications;
    AppCommands *cmd = &commands;
    constexpr int ctrl = Qt::CTRL;
    constexpr int shift = Qt::SHIFT;
    constexpr int alt = Qt::ALT;

    // File
    QMenu *file = addMenu(menuBar, QStringLiteral("fileMenu"), QStringLiteral("Plik"),
                          QStringLiteral("File"));
    connect(addItem(file, QStringLiteral("newNote"), QStringLiteral("Nowa notatka"),
                    QStringLiteral("New Note"), ctrl | Qt::Key_N, false),
            &QAction::triggered, hub, [hub] { emit hub->createNewNote(); });
    connect(addItem(file, QStringLiteral("open"), QStringLiteral("Otwórz..."),
                    QStringLiteral("Open..."), ctrl | Qt::Key_O, false),
            &QAction::triggered, hub, [hub] { emit hub->openMarkdownPreview(); });
    connect(addItem(file, QStringLiteral("importMarkdown"), QStringLiteral("Importuj Markdown..."),
                    QStringLiteral("Import Markdown..."), ctrl | shift | Qt::Key_O, false),
            &QAction::triggered, hub, [hub] { emit hub->importMarkdown(); });
    file->addSeparator();
    QAction *settings = addItem(file, QStringLiteral("settings"), QStringLiteral("Ustawienia..."),
                                QStringLiteral("Settings..."), ctrl | Qt::Key_Comma, false);
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, cmd, &AppCommands::settingsRequested);
    file->addSeparator();
    QAction *quit = addItem(file, QStringLiteral("quit"), QStringLiteral("Zakończ"),
                            QStringLiteral("Quit"), ctrl | Qt::Key_Q, false);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &MainMenus::quitRequested);

    // Edit
    QMenu *edit = addMenu(menuBar, QStringLiteral("editMenu"), QStringLiteral("Edycja"),
                          QStringLiteral("Edit"));
    // The usual editing commands act on whichever text field has the focus;
    // a focused text field takes its own keys first, so each key still does
    // one thing.
    const struct
    {
        const char *name;
        const char *polish;
        const char *english;
        int key;
        bool separatorAfter;
    } editing[] = {
        {"undo", "Cofnij", "Undo", ctrl | Qt::Key_Z, false},
        {"redo", "Ponów", "Redo", ctrl | shift | Qt::Key_Z, true},
        {"cut", "Wytnij", "Cut", ctrl | Qt::Key_X, false},
        {"copy", "Kopiuj", "Copy", ctrl | Qt::Key_C, false},
        {"paste", "Wklej", "Paste", ctrl | Qt::Key_V, false},
        {"selectAll", "Zaznacz wszystko", "Select All", ctrl | Qt::Key_A, true},
    };
    for (const auto &item : editing) {
        const QByteArray method = item.name;
        connect(addItem(edit, QLatin1String(item.name), QString::fromUtf8(item.polish),
                        QString::fromUtf8(item.english), item.key, false),
                &QAction::triggered, this, [method] {
                    QWidget *focused = QApplication::focusWidget();
                    if (focused && focused->metaObject()->indexOfMethod(method + "()") >= 0)
                        QMetaObject::invokeMethod(focused, method.constData());
                });
        if (item.separatorAfter)
            edit->addSeparator();
    }
    connect(addItem(edit, QStringLiteral("findInAllNotes"),
                    QStringLiteral("Znajdź we wszystkich notatkach"),
                    QStringLiteral("Find in All Notes"), ctrl | shift | Qt::Key_F, false),
            &QAction::triggered, cmd, &AppCommands::activateSearch);

    // View
    QMenu *view = addMenu(menuBar, QStringLiteral("viewMenu"), QStringLiteral("Widok"),
                          QStringLiteral("View"));
    connect(addItem(view, QStringLiteral("toggleSplitView"),
                    QStringLiteral("Przełącz widok podzielony"),
                    QStringLiteral("Toggle Split View"), ctrl | shift | Qt::Key_L, false),
            &QAction::triggered, cmd, &AppCommands::toggleSplitView);
    connect(addItem(view, QStringLiteral("togglePreview"), QStringLiteral("Przełącz podgląd"),
                    QStringLiteral("Toggle Preview"), ctrl | shift | Qt::Key_P, false),
            &QAction::triggered, cmd, &AppCommands::togglePreview);
    view->addSeparator();
    connect(addItem(view, QStringLiteral("readerMode"), QStringLiteral("Tryb czytnika"),
                    QStringLiteral("Reader Mode"), ctrl | shift | Qt::Key_R, true),
            &QAction::triggered, hub, [hub] { emit hub->openReaderMode(); });
    connect(addItem(view, QStringLiteral("sendAsEmail"), QStringLiteral("Wyślij e-mailem..."),
                    QStringLiteral("Send as Email..."), ctrl | shift | Qt::Key_M, true),
            &QAction::triggered, hub, [hub] { emit hub->sendAsEmail(); });
    connect(addItem(view, QStringLiteral("export"), QStringLiteral("Eksportuj..."),
                    QStringLiteral("Export..."), ctrl | shift | Qt::Key_E, true),
            &QAction::triggered, cmd, &AppCommands::showExportSheet);
    view->addSeparator();
    connect(addItem(view, QStringLiteral("aiAssistant"), QStringLiteral("Asystent AI"),
                    QStringLiteral("AI Assistant"), ctrl | shift | Qt::Key_J, false),
            &QAction::triggered, cmd, &AppCommands::toggleAIAssistant);

    // Format
    QMenu *format = addMenu(menuBar, QStringLiteral("formatMenu"), QStringLiteral("Format"),
                            QStringLiteral("Format"));
    connect(addItem(format, QStringLiteral("formatBold"), QStringLiteral("Pogrubienie"),
                    QStringLiteral("Bold"), ctrl | Qt::Key_B, true),
            &QAction::triggered, hub, [hub] { emit hub->formatBold(); });
    connect(addItem(format, QStringLiteral("formatItalic"), QStringLiteral("Kursywa"),
                    QStringLiteral("Italic"), ctrl | Qt::Key_I, true),
            &QAction::triggered, hub, [hub] { emit hub->formatItalic(); });
    connect(addItem(format, QStringLiteral("formatStrikethrough"), QStringLiteral("Przekreślenie"),
                    QStringLiteral("Strikethrough"), 0, true),
            &QAction::triggered, hub, [hub] { emit hub->formatStrikethrough(); });
    format->addSeparator();
    connect(addItem(format, QStringLiteral("formatLink"), QStringLiteral("Wstaw link"),
                    QStringLiteral("Insert Link"), ctrl | Qt::Key_K, true),
            &QAction::triggered, hub, [hub] { emit hub->formatLink(); });
    connect(addItem(format, QStringLiteral("formatCodeBlock"), QStringLiteral("Wstaw blok kodu"),
                    QStringLiteral("Insert Code Block"), ctrl | shift | Qt::Key_K, true),
            &QAction::triggered, hub, [hub] { emit hub->formatCodeBlock(); });
    format->addSeparator();
    for (int level = AppNotifications::minimumHeadingLevel;
         level <= AppNotifications::maximumHeadingLevel; ++level) {
        QAction *heading = addItem(
            format, QStringLiteral("heading%1").arg(level),
            [level] { return AppLanguage::headingTitle(level); }, ctrl | alt | (Qt::Key_0 + level),
            true);
        connect(heading, &QAction::triggered, cmd, [cmd, level] { cmd->postHeading(level); });
    }
    format->addSeparator();
    connect(addItem(format, QStringLiteral("formatTaskList"), QStringLiteral("Lista zadań"),
                    QStringLiteral("Task List"), ctrl | Qt::Key_L, true),
            &QAction::triggered, hub, [hub] { emit hub->formatTaskList(); });

    // Help
    QMenu *help = addMenu(menuBar, QStringLiteral("helpMenu"), QStringLiteral("Pomoc"),
                          QStringLiteral("Help"));
    connect(addItem(help, QStringLiteral("markdownGuide"), QStringLiteral("Przewodnik Markdown"),
                    QStringLiteral("Markdown Guide"), ctrl | Qt::Key_Slash, false),
            &QAction::triggered, cmd, &AppCommands::markdownGuideRequested);
    help->addSeparator();
    QAction *report =
        addItem(help, QStringLiteral("reportProblem"), QStringLiteral("Zgłoś problem\u2026"),
                QStringLiteral("Report a Problem\u2026"), 0, false);
    // Without a support address there is nobody to write to.
    report->setEnabled(commands.problemReportURL().isValid());
    connect(report, &QAction::triggered, cmd, &AppCommands::reportProblem);
    help->addSeparator();
    QAction *about = addItem(help, QStringLiteral("about"), QStringLiteral("O qel Folian"),
                             QStringLiteral("About qel Folian"), 0, false);
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, cmd, &AppCommands::aboutPanelRequested);
    // Without a configured site the item names none and, like the update
    // check without a feed, is disabled.
    const QString domain = commands.websiteDomain();
    QAction *website =
        addItem(help, QStringLiteral("website"),
                domain.isEmpty() ? QStringLiteral("Strona") : QStringLiteral("Strona ") + domain,
                domain.isEmpty() ? QStringLiteral("Website") : domain + QStringLiteral(" Website"),
                0, false);
    website->setEnabled(!domain.isEmpty());
    connect(website, &QAction::triggered, cmd, &AppCommands::openWebsite);
    QAction *check =
        addItem(help, QStringLiteral("checkForUpdates"), QStringLiteral("Sprawdź aktualizacje..."),
                QStringLiteral("Check for Updates..."), 0, false);
    check->setEnabled(updater && updater->canCheckForUpdates());
    if (updater) {
        connect(updater, &Updater::canCheckForUpdatesChanged, check, &QAction::setEnabled);
        connect(check, &QAction::triggered, updater, &Updater::checkForUpdates);
    }

    retranslate();
    updateSelectionItems();
    connect(&appState, &AppState::selectedNoteIDChanged, this, &MainMenus::updateSelectionItems);
    // The menu bar hears of a language change like every widget.
    menuBar->installEventFilter(this);
}

bool MainMenus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

QMenu *MainMenus::addMenu(QMenuBar *menuBar, const QString &name, const QString &polish,
                          const QString &english)
{
    QMenu *menu = menuBar->addMenu(QString());
    menu->setObjectName(name);
    m_menus.append(menu);
    m_menuTitles.insert(menu, {polish, english});
    return menu;
}

QAction *MainMenus::addItem(QMenu *menu, const QString &name, const QString &polish,
                            const QString &english, int key, bool needsSelection)
{
    return addItem(
        menu, name, [polish, english] { return AppLanguage::pick(polish, english); }, key,
        needsSelection);
}

QAction *MainMenus::addItem(QMenu *menu, const QString &name, std::function<QString()> title,
                            int key, bool needsSelection)
{
    QAction *action = menu->addAction(QString());
    action->setObjectName(name);
    if (key)
        action->setShortcut(QKeySequence(key));
    m_items.append({action, std::move(title)});
    if (needsSelection)
        m_selectionItems.append(action);
    return action;
}

QAction *MainMenus::action(const QString &name) const
{
    for (const Item &item : m_items) {
        if (item.action->objectName() == name)
            return item.action;
    }
    return nullptr;
}

QList<QAction *> MainMenus::actions() const
{
    QList<QAction *> result;
    for (const Item &item : m_items)
        result.append(item.action);
    return result;
}

void MainMenus::setSettingsAvailable(bool available)
{
    action(QStringLiteral("settings"))->setEnabled(available);
}

void MainMenus::setMarkdownGuideAvailable(bool available)
{
    action(QStringLiteral("markdownGuide"))->setEnabled(available);
}

void MainMenus::retranslate()
{
    for (QMenu *menu : m_menus) {
        const auto &[polish, english] = m_menuTitles.value(menu);
        menu->setTitle(AppLanguage::pick(polish, english));
    }
    for (const Item &item : m_items)
        item.action->setText(item.title());
}

void MainMenus::updateSelectionItems()
{
    const bool hasSelection = !m_appState.selectedNoteID().isNull();
    for (QAction *action : m_selectionItems)
        action->setEnabled(hasSelection);
}
