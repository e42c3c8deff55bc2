/*
 * Builds the program's whole object graph in one struct, so a benchmark can construct and drive
 * the real window without the program's entry. AppWiring's constructor first makes every member,
 * each taking references to members declared before it. It then connects signals and installs
 * window factories, and start() shows the window and loads the data. MemorySecrets backs the
 * keychain, and FixedSaveChooser is handed to every export sheet the factory builds.
 */
#pragma once

// The program's whole window, wired as the program's entry wires it, for
// the benchmarks that drive it (a long session, the start-up): the store,
// settings and themes come from the paths given, the keyring is a table in
// memory, and the export dialog saves where the benchmark says instead of
// asking.

#include "App/AppCommands.h"
#include "App/AppDelegate.h"
#include "App/EditorAssistantBridge.h"
#include "App/Views/MainWindow.h"
#include "App/Views/MarkdownGuideView.h"
#include "App/Views/SettingsView.h"
#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Assistant/Keyring/SecretStore.h"
#include "Assistant/Providers/KeychainProviderFactory.h"
#include "Assistant/Views/AIAssistantPanelView.h"
#include "Base/InterfaceBinding.h"
#include "Base/Settings.h"
#include "Base/Views/ScaledFont.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/EditorView.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Export/ExportSaveChooser.h"
#include "Export/ExportSheetViewModel.h"
#include "Export/ExporterFactory.h"
#include "Export/Views/ExportSheetView.h"
#include "Export/Views/PdfPrintEngine.h"
#include "Library/NoteListController.h"
#include "Library/SidebarController.h"
#include "Library/Views/NoteListDialogs.h"
#include "Library/Views/NoteListView.h"
#include "Library/Views/SidebarView.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/Schema/PersistenceController.h"

#include <QHash>

#include <memory>

namespace bench {

// Answers every request synchronously, calling the callback before returning. Secrets live only as
// long as this object.
class MemorySecrets : public SecretStore
{
public:
    bool isAvailable() const override { return true; }
    void read(const QString &account, ReadDone done) override
    {
        const auto found = m_secrets.constFind(account);
        // An account never written, or since removed, reads back as std::nullopt; otherwise the
        // callback gets the stored bytes.
        done(found == m_secrets.constEnd() ? std::nullopt : std::optional<QByteArray>(*found));
    }
    void write(const QString &account, const QByteArray &secret, ChangeDone done) override
    {
        m_secrets.insert(account, secret);
        // Every write, even one replacing an existing account, hands the callback std::nullopt;
        // remove does the same for an account that was never stored.
        done(std::nullopt);
    }
    void remove(const QString &account, ChangeDone done) override
    {
        m_secrets.remove(account);
        done(std::nullopt);
    }

private:
    QHash<QString, QByteArray> m_secrets;
};

// Saves every export under one path.
class FixedSaveChooser : public ExportSaveChooser
{
public:
    explicit FixedSaveChooser(QString path)
        : m_path(std::move(path))
    {
    }
    // Ignores both the suggested name and the format, so exports of any format are given the same
    // path.
    QString chooseSavePath(const QString &, ExportFormat) override { return m_path; }

private:
    QString m_path;
};

// File paths for the store, the settings and the export, and the themes folder, each handed to the
// member that uses it.
struct AppPaths
{
    QString store;
    QString settings;
    QString themes;
    QString exportFile;
};

// Members in the order the entry makes them; the window is shown by
// start(), which also loads the sidebar and the list.
struct AppWiring
{
    // Members are initialized in declaration order, not the order of this list. Each reference
    // passed here points to a member declared earlier: editor, for example, takes
    // store->viewContext(), so store must stay declared above editor. Reordering the fields would
    // hand out references to unconstructed objects.
    explicit AppWiring(const AppPaths &paths)
        : appDelegate(notifications, pendingLocalFiles, &BookmarkManager::makeBookmarkData)
        , settings(paths.settings)
        , interface(settings)
        , store(std::make_unique<PersistenceController>(paths.store))
        , themes(paths.themes, settings, [] { return false; })
        , keychain(secrets)
        , commands(appState, notifications, settings)
        , noteList(appState, notifications, pendingLocalFiles, noteListDialogs)
        , noteListView(new NoteListView(noteList, appState, notifications))
        , sidebar(appState, notifications)
        , sidebarView(new SidebarView(sidebar, appState))
        , reader(themes)
        , editor(themes, settings, notifications, store->viewContext())
        , editorView(new EditorView(editor, appState, notifications, themes, reader))
        , providers(keychain, settings)
        , assistant(settings, providers)
        , assistantBridge(editor, assistant, appState)
        , assistantPanel(new AIAssistantPanelView(assistant, &assistantBridge))
        , saveChooser(paths.exportFile)
        , window(appState, notifications, commands, themes, nullptr,
                 MainWindowColumns{sidebarView, noteListView, editorView})
    {
        // As the entry does, before the first web view.
        WebEnginePreview::drawInSoftware();
        ScaledFont::followInterfaceSize(interface);
        EditorScreenRules::followSelection(editor, appState);
        noteListDialogs.setParentWidget(noteListView);
        // A change in the list's note count schedules a sidebar refresh, so the sidebar's counts
        // follow additions and deletions.
        QObject::connect(&noteList.model(), &NoteListViewModel::countChanged, &sidebar,
                         &SidebarController::scheduleRefresh);
        // Closing the panel only hides the assistant through appState; the panel itself is kept
        // for the next opening.
        QObject::connect(assistantPanel, &AIAssistantPanelView::closeRequested, &appState,
                         [this] { appState.setAIAssistantVisible(false); });
        editorView->setAssistantPanel(assistantPanel);
        QObject::connect(&noteList, &NoteListController::noteCreated, editorView,
                         &EditorView::focusNoteText);
        // These factories capture this and run later, when the window asks for each view, so they
        // rely on the whole struct still being alive.
        window.setSettingsWindowFactory(
            [this] { return new SettingsView(settings, themes, keychain, &window); });
        window.setMarkdownGuideWindowFactory([this] { return new MarkdownGuideView(themes); });
        window.setExportSheetFactory([this](const Note &note, QWidget *parent) -> QDialog * {
            // If the exported note is the one open in the editor, the editor's copy is used, which
            // can hold text not yet stored; otherwise the note as passed is used.
            const std::optional<Note> open = editor.currentNote();
            auto *model = new ExportSheetViewModel(
                open && open->id == note.id ? *open : note, themes, &store->viewContext(),
                [engine = &pdfEngine](ExportFormat format) {
                    return makeExporter(format, [engine] { return engine->makeRenderer(); });
                },
                saveChooser);
            return new ExportSheetView(model, parent);
        });
    }

    // Shows the window before loading, so both loads run against a window that is already visible.
    void start()
    {
        window.show();
        sidebar.initialLoad(store->viewContext());
        noteList.initialLoad(store->viewContext());
        // As the program does once idle after start.
        window.prepareMarkdownGuide();
    }

    AppNotifications notifications;
    PendingLocalFiles pendingLocalFiles;
    AppDelegate appDelegate;
    AppState appState;
    Settings settings;
    InterfaceBinding interface;
    std::unique_ptr<PersistenceController> store;
    ThemeManager themes;
    MemorySecrets secrets;
    KeychainService keychain;
    AppCommands commands;
    NoteListDialogs noteListDialogs;
    NoteListController noteList;
    NoteListView *noteListView;
    SidebarController sidebar;
    SidebarView *sidebarView;
    ReaderWindowController reader;
    EditorViewModel editor;
    EditorView *editorView;
    KeychainProviderFactory providers;
    AIAssistantViewModel assistant;
    EditorAssistantBridge assistantBridge;
    AIAssistantPanelView *assistantPanel;
    FixedSaveChooser saveChooser;
    PdfPrintEngine pdfEngine;
    // Declared last, so it is constructed after all the columns and controllers it takes, and
    // destroyed first, before any of them.
    MainWindow window;
};

} // namespace bench
