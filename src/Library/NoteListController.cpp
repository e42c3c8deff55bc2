/*
 * Keeps the notes list in step with the application's shared state and notifications. The
 * constructor wires each filter, sort, search, selection, note, folder, import and note-action
 * signal to one handler here. Each handler then reloads the model, runs or cancels a search, or
 * moves the selection. Context-menu actions call the model and then tellRefusal(), which hands the
 * model's takeRefusal() to the prompts; those speak only when a cause comes back. ListReplacement
 * is begun before a change that brings a different list and announced once that list is in.
 */
#include "Library/NoteListController.h"

#include "Library/NoteListPrompts.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "Store/Sqlite/StoreFailureReason.h"

NoteListController::NoteListController(AppState &appState, AppNotifications &notifications,
                                       PendingLocalFiles &pendingLocalFiles,
                                       NoteListPrompts &prompts, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_notifications(notifications)
    , m_pendingLocalFiles(pendingLocalFiles)
    , m_prompts(prompts)
{
    connect(&appState, &AppState::sidebarFilterChanged, this, &NoteListController::onFilterChange);
    connect(&appState, &AppState::sortOptionChanged, this, &NoteListController::onSortChange);
    connect(&appState, &AppState::searchQueryChanged, this, &NoteListController::onSearchChange);
    connect(&appState, &AppState::selectedNoteIDChanged, this,
            &NoteListController::onSelectionChange);
    connect(&notifications, &AppNotifications::noteDidUpdate, this,
            &NoteListController::handleNoteDidUpdate);
    // Unsaved-note changes go straight to the model; the controller takes no part.
    connect(&notifications, &AppNotifications::unsavedNotesChanged, &m_model,
            &NoteListViewModel::setNotesNotStored);
    connect(&notifications, &AppNotifications::createNewNote, this,
            &NoteListController::createNewNote);
    connect(&notifications, &AppNotifications::folderDidChange, this,
            &NoteListController::handleFolderDidChange);
    connect(&notifications, &AppNotifications::importExternalFile, this,
            &NoteListController::handleImportExternalFile);
    connect(&notifications, &AppNotifications::noteAction, this,
            &NoteListController::handleNoteAction);
    connect(&m_importer, &MarkdownImporter::finished, this, &NoteListController::finishImport);
    connect(&m_replacement, &ListReplacement::replaced, this, &NoteListController::listReplaced);
    connect(&m_search, &NoteListSearch::answerShown, this, &NoteListController::searchAnswerShown);
    connect(&m_search, &NoteListSearch::answered, this, &NoteListController::searchAnswered);
}

NoteListController::~NoteListController() = default;

void NoteListController::importFiles()
{
    // An empty list means the chooser was cancelled, so no import starts.
    const QStringList files = m_prompts.chooseImportFiles();
    if (!files.isEmpty())
        importPaths(files);
}

void NoteListController::importFolder()
{
    const QString folder = m_prompts.chooseImportFolder();
    if (!folder.isEmpty())
        importPaths({folder});
}

void NoteListController::importPaths(const QStringList &paths)
{
    // Only one import runs at a time: a request while one runs is dropped, as is any before
    // initialLoad() configured the model.
    if (!m_model.isConfigured() || m_importer.isRunning())
        return;
    m_importer.start(paths, filterTagPath());
}

// Imported notes join the tag the list shows.
std::optional<QString> NoteListController::filterTagPath() const
{
    // Only a tag filter gives a path; a folder filter gives none, so imported notes are not put
    // into that folder.
    if (const Tag *tag = m_appState.sidebarFilter().tagValue())
        return tag->fullPath;
    return std::nullopt;
}

// One outside file's text becomes a new note, as a file chosen for import
// on its own would: its title from the text or else the file's name, its
// images taken from beside the file.
void NoteListController::handleImportExternalFile(const ExternalFileImportRequest &request)
{
    if (!m_model.isConfigured())
        return;
    // A URL that is not a local file leaves the path empty, so the note has no source path and
    // titleFor() has no file name to fall back on.
    const QString path = request.fileURL.isLocalFile() ? request.fileURL.toLocalFile() : QString();
    int images = 0;
    const std::optional<Note> note =
        m_importer.importNote(request.content, MarkdownImporter::titleFor(request.content, path),
                              path, QString(), filterTagPath(), &images);
    // On failure the cause comes from the importer's lastFailure(); the list and the selection are
    // left as they were.
    if (!note) {
        m_prompts.showNoteNotCreated(StoreFailureReason::text(m_importer.lastFailure()));
        return;
    }
    // The list is reloaded (or the search rerun) before the selection moves to the new note.
    refresh();
    m_appState.setSelectedNoteID(note->id);
    m_appState.setSelectedNote(note);
}

void NoteListController::finishImport(const MarkdownImporter::Result &result)
{
    if (result.lastImportedNote) {
        m_appState.setSelectedNoteID(result.lastImportedNote->id);
        m_appState.setSelectedNote(result.lastImportedNote);
    }
    // A query in the search field keeps showing its results, the new
    // notes among them when they match.
    refresh();
    // A summary is shown when the run was stopped, covered more than one file, brought any image
    // or skipped anything. Example: one chosen file imported with no images and no skips shows
    // none.
    if (result.cancelled || result.totalFiles > 1 || result.importedImages > 0 ||
        !result.skippedFiles.isEmpty())
        m_prompts.showImportSummary(result.cancelled, MarkdownImporter::summaryText(result));
}

void NoteListController::initialLoad(SqliteConnection &context)
{
    // The model is configured before the search worker starts and the list loads; listLoaded()
    // runs last, once the list exists.
    m_model.configure(context);
    m_search.start(context);
    refresh();
    m_localFiles.listLoaded();
}

void NoteListController::refresh()
{
    // With a query entered, the search replaces the filter's list; the search announces the
    // replacement when its answer is shown.
    if (!m_appState.searchQuery().isEmpty()) {
        m_search.run();
        return;
    }
    // Any pending search answer is dropped and the pause timer stopped, so a late answer cannot
    // overwrite the filter's list.
    m_search.cancel();
    m_model.loadNotes(m_appState.sidebarFilter(), m_appState.sortOption());
    m_replacement.announce();
}

void NoteListController::searchNow()
{
    // runNow() searches only while the typing pause is pending; otherwise the query has already
    // been searched.
    m_search.runNow();
}

void NoteListController::clearSelection()
{
    m_appState.setSelectedNoteID({});
    m_appState.setSelectedNote(std::nullopt);
}

void NoteListController::onFilterChange()
{
    // A new filter shows its own list, also while a query is entered.
    m_replacement.begin();
    m_search.cancel();
    m_model.loadNotes(m_appState.sidebarFilter(), m_appState.sortOption());
    // A selection missing from the new list is cleared; no selection is left alone.
    const QUuid selected = m_appState.selectedNoteID();
    if (!selected.isNull() && !m_model.contains(selected))
        clearSelection();
    m_replacement.announce();
}

void NoteListController::onSortChange()
{
    // With a query entered the results stay: the field still shows it.
    m_replacement.begin();
    refresh();
}

void NoteListController::onSearchChange()
{
    // Clearing the field shows the list at once; a query waits until the
    // typing pauses.
    m_replacement.begin();
    if (m_appState.searchQuery().isEmpty())
        refresh();
    else
        m_search.runAfterPause();
}

void NoteListController::onSelectionChange()
{
    const QUuid selected = m_appState.selectedNoteID();
    // Ids outside the list are ignored, as is an id whose note is already the shared selected
    // note, so no second fetch is made.
    if (selected.isNull() || !m_model.contains(selected))
        return;
    if (m_appState.selectedNote() && m_appState.selectedNote()->id == selected)
        return;
    // When the fetch gives nothing, the selected note stays as it was.
    if (std::optional<Note> note =
            m_model.fetchNote(selected, QStringLiteral("Error loading notes: ")))
        m_appState.setSelectedNote(note);
}

void NoteListController::handleNoteDidUpdate(const Note &note)
{
    m_model.replaceNote(note);
}

void NoteListController::handleNoteAction(const NoteAction &action)
{
    // Actions on notes missing from the list are ignored.
    if (!m_model.contains(action.noteID))
        return;
    switch (action.type) {
    // A pin toggle keeps the selection. Archiving or trashing clears it only on success, and a
    // refusal returns before clearSelection().
    case NoteActionType::togglePin:
        m_model.togglePin(action.noteID);
        tellRefusal();
        return;
    case NoteActionType::toggleArchive:
        if (!m_model.toggleArchive(action.noteID))
            return tellRefusal();
        break;
    case NoteActionType::moveToTrash:
        if (!m_model.moveToTrash(action.noteID))
            return tellRefusal();
        // A search still under way may answer with the trashed note, so it is run again.
        m_search.runAgainIfAnswerPending();
        break;
    }
    clearSelection();
}

void NoteListController::handleFolderDidChange()
{
    refresh();
}

void NoteListController::createNewNote()
{
    const SidebarFilter &filter = m_appState.sidebarFilter();
    std::optional<QString> tagPath;
    std::optional<QUuid> folderID;
    // The new note joins the filter's tag or folder; any other filter gives it neither.
    if (const Tag *tag = filter.tagValue())
        tagPath = tag->fullPath;
    if (const Folder *folder = filter.folderValue())
        folderID = folder->id;
    const std::optional<Note> created = m_model.createNote(tagPath, folderID);
    if (!created) {
        // The open note stays open; the user is told, so that what was
        // meant for a new note is not typed into it.
        m_prompts.showNoteNotCreated(StoreFailureReason::text(m_model.lastFailure()));
        return;
    }
    m_appState.setSelectedNoteID(created->id);
    m_appState.setSelectedNote(created);
    // Emitted only after the new note is selected.
    emit noteCreated(created->id);
}

void NoteListController::tellRefusal()
{
    m_prompts.tellRefusal(m_model.takeRefusal());
}

void NoteListController::togglePin(const QUuid &id)
{
    m_model.togglePin(id);
    tellRefusal();
}

void NoteListController::toggleArchive(const QUuid &id)
{
    m_model.toggleArchive(id);
    tellRefusal();
}

void NoteListController::moveToTrash(const QUuid &id)
{
    if (m_model.moveToTrash(id))
        m_search.runAgainIfAnswerPending();
    tellRefusal();
}

void NoteListController::restoreFromTrash(const QUuid &id)
{
    m_model.restoreFromTrash(id);
    tellRefusal();
}

void NoteListController::deletePermanently(const QUuid &id)
{
    // The title is read before asking; a note not in the list is asked about with an empty title.
    const int at = m_model.indexOf(id);
    const QString title = at >= 0 ? m_model.row(at).title : QString();
    if (!m_prompts.confirmDeletePermanently(title))
        return;
    // The editor must not keep a note that no longer exists.
    const bool deleted = m_model.deletePermanently(id);
    // The search is rerun, and the selection cleared, only when the note was really deleted.
    if (deleted)
        m_search.runAgainIfAnswerPending();
    if (deleted && m_appState.selectedNoteID() == id)
        clearSelection();
    tellRefusal();
}

void NoteListController::stopTracking(const QUuid &id)
{
    // The selection is cleared only when tracking stopped and that note was selected.
    if (m_model.stopTracking(id) && m_appState.selectedNoteID() == id)
        clearSelection();
    tellRefusal();
}

void NoteListController::afterFolderChange()
{
    // The list reloads on the notification, as the sidebar does.
    emit m_notifications.folderDidChange();
}

void NoteListController::addToFolder(const QUuid &noteID, const QUuid &folderID)
{
    // Only a change the store accepted triggers the reload; tellRefusal() reports any refusal
    // either way.
    if (m_model.addToFolder(noteID, folderID))
        afterFolderChange();
    tellRefusal();
}

void NoteListController::removeFromFolder(const QUuid &noteID, const QUuid &folderID)
{
    if (m_model.removeFromFolder(noteID, folderID))
        afterFolderChange();
    tellRefusal();
}

void NoteListController::removeFromAllFolders(const QUuid &noteID)
{
    if (m_model.removeFromAllFolders(noteID))
        afterFolderChange();
    tellRefusal();
}

void NoteListController::revealInFileManager(const QString &path)
{
    m_prompts.revealInFileManager(path);
}
