#pragma once

#include "Library/ListReplacement.h"
#include "Library/LocalFileOpener.h"
#include "Library/MarkdownImporter.h"
#include "Library/NoteListSearch.h"
#include "Library/NoteListViewModel.h"
#include "State/ExternalFileImportRequest.h"
#include "State/NoteAction.h"

#include <QObject>
#include <QUuid>

#include <optional>

class AppNotifications;
class AppState;
class NoteListPrompts;
class PendingLocalFiles;
class SqliteConnection;
struct Note;

// The notes list's reactions to the application: it keeps the list model in
// step with the sidebar filter, the sort option and the search text, binds
// the list's selection to the shared selection, follows saved notes,
// folder changes and the editor's note actions, creates notes, runs the
// context menu's actions and the import. The search (NoteListSearch) and
// the opening of files from disk (LocalFileOpener) are its parts. The
// column's widgets only show the model and forward the user's acts.
class NoteListController : public QObject
{
    Q_OBJECT
public:
    NoteListController(AppState &appState, AppNotifications &notifications,
                       PendingLocalFiles &pendingLocalFiles, NoteListPrompts &prompts,
                       QObject *parent = nullptr);
    ~NoteListController() override;

    NoteListViewModel &model() { return m_model; }

    // Configures the model on the store, loads the list and opens the files
    // queued before the list existed. Run when the column first shows.
    void initialLoad(SqliteConnection &context);

    // Reloads by the filter and sort option, or searches when a query is
    // entered. Searches run off the window's thread (when the store allows
    // a second connection): the list changes when the answer comes, and
    // only an answer to the query entered last is shown.
    void refresh();
    // Runs the entered query now instead of when typing pauses (Enter).
    void searchNow();

    // Creates a note for the current filter and selects it.
    void createNewNote();

    // The context menu's actions on one note.
    void togglePin(const QUuid &id);
    void toggleArchive(const QUuid &id);
    void moveToTrash(const QUuid &id);
    void restoreFromTrash(const QUuid &id);
    // Asks first; clears the selection when the deleted note was selected.
    void deletePermanently(const QUuid &id);
    void stopTracking(const QUuid &id);
    void addToFolder(const QUuid &noteID, const QUuid &folderID);
    void removeFromFolder(const QUuid &noteID, const QUuid &folderID);
    void removeFromAllFolders(const QUuid &noteID);
    void revealInFileManager(const QString &path);

    // Import: the chooser, then the run (a few files per turn of the event
    // loop); at the end the last chosen file's note is selected, the list
    // reloaded and the summary shown when there is something to tell.
    MarkdownImporter &importer() { return m_importer; }
    void importFiles();
    void importFolder();
    void importPaths(const QStringList &paths);

    // Files edited in place.
    LocalFileOpener &localFiles() { return m_localFiles; }

signals:
    // A note was created and selected: the user is about to write it.
    void noteCreated(const QUuid &id);
    // The list now holds another filter's, sort order's or query's notes
    // (not the same list reloaded): a view shows it from its first row.
    void listReplaced();
    // The first notes of the answer to the query entered last are in the
    // list: its head, or the whole answer when that came first.
    void searchAnswerShown();
    // The answer to the query entered last is in the list, whole, also
    // when it holds the same notes as the list already showed.
    void searchAnswered();

private:
    // Tests see whether a search is under way through this one seam.
    friend class NoteListProbe;

    // Tells the user why the store refused the last change, when it did.
    void tellRefusal();
    void onFilterChange();
    void onSortChange();
    void onSearchChange();
    void onSelectionChange();
    void handleNoteDidUpdate(const Note &note);
    void handleNoteAction(const NoteAction &action);
    void handleFolderDidChange();
    void handleImportExternalFile(const ExternalFileImportRequest &request);
    void afterFolderChange();
    void finishImport(const MarkdownImporter::Result &result);
    void clearSelection();
    std::optional<QString> filterTagPath() const;

    AppState &m_appState;
    AppNotifications &m_notifications;
    PendingLocalFiles &m_pendingLocalFiles;
    NoteListPrompts &m_prompts;

    NoteListViewModel m_model;
    MarkdownImporter m_importer{m_model};
    // Begun by a change of filter, sort order or query until its list is in.
    ListReplacement m_replacement;
    NoteListSearch m_search{m_appState, m_model, m_replacement, this};
    LocalFileOpener m_localFiles{m_appState, m_notifications, m_pendingLocalFiles, m_prompts,
                                 m_model};
};
