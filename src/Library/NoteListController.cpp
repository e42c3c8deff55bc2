#include "Library/NoteListController.h"

#include "Base/AppError.h"
#include "Base/AppLanguage.h"
#include "Base/Log.h"
#include "Library/LocalFileOpening.h"
#include "Library/LocalMarkdownFile.h"
#include "Library/NoteListPrompts.h"
#include "Library/NoteSearchWorker.h"
#include "Library/RefusedFilesText.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/StoreFailureReason.h"

#include <utility>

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
    connect(&notifications, &AppNotifications::unsavedNotesChanged, &m_model,
            &NoteListViewModel::setNotesNotStored);
    connect(&notifications, &AppNotifications::createNewNote, this,
            &NoteListController::createNewNote);
    connect(&notifications, &AppNotifications::openMarkdownPreview, this, [this] {
        Log::line(QStringLiteral("[Local Files] .openMarkdownPreview notification received"));
        openMarkdownFiles();
    });
    connect(&notifications, &AppNotifications::openLocalFile, this,
            &NoteListController::handleOpenLocalFile);
    connect(&notifications, &AppNotifications::folderDidChange, this,
            &NoteListController::handleFolderDidChange);
    connect(&notifications, &AppNotifications::importExternalFile, this,
            &NoteListController::handleImportExternalFile);
    connect(&notifications, &AppNotifications::noteAction, this,
            &NoteListController::handleNoteAction);
    connect(&m_importer, &MarkdownImporter::finished, this, &NoteListController::finishImport);
    m_searchSettle.setSingleShot(true);
    m_searchSettle.setInterval(searchSettleMilliseconds);
    connect(&m_searchSettle, &QTimer::timeout, this, &NoteListController::startSearch);
}

NoteListController::~NoteListController() = default;

void NoteListController::importFiles()
{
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
    if (!m_model.isConfigured() || m_importer.isRunning())
        return;
    m_importer.start(paths, filterTagPath());
}

// Imported notes join the tag the list shows.
std::optional<QString> NoteListController::filterTagPath() const
{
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
    const QString path = request.fileURL.isLocalFile() ? request.fileURL.toLocalFile() : QString();
    int images = 0;
    const std::optional<Note> note =
        m_importer.importNote(request.content, MarkdownImporter::titleFor(request.content, path),
                              path, QString(), filterTagPath(), &images);
    if (!note) {
        m_prompts.showNoteNotCreated(StoreFailureReason::text(m_importer.lastFailure()));
        return;
    }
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
    if (result.cancelled || result.totalFiles > 1 || result.importedImages > 0 ||
        !result.skippedFiles.isEmpty())
        m_prompts.showImportSummary(result.cancelled, MarkdownImporter::summaryText(result));
}

void NoteListController::initialLoad(SqliteConnection &context)
{
    m_model.configure(context);
    m_searchWorker.reset();
    try {
        // A child, which a test finds to watch answers leave its thread.
        m_searchWorker = std::make_unique<NoteSearchWorker>(
            context.path(), NoteSearchWorker::afterStartUp, NoteSearchWorker::firstScreens, this);
        connect(m_searchWorker.get(), &NoteSearchWorker::foundHead, this,
                &NoteListController::showSearchHead);
        connect(m_searchWorker.get(), &NoteSearchWorker::found, this,
                &NoteListController::showSearchResults);
        connect(m_searchWorker.get(), &NoteSearchWorker::failed, this,
                [](quint64, const QString &message) {
                    Log::line(QStringLiteral("Error searching: ") + message);
                });
    } catch (const AppError &error) {
        // Searches then run on the window's thread, as before.
        Log::line(QStringLiteral("Error searching: ") + error.message());
    }
    m_loaded = true;
    refresh();
    processPendingLocalFileRequests();
}

void NoteListController::refresh()
{
    if (!m_appState.searchQuery().isEmpty()) {
        startSearch();
        return;
    }
    cancelSearch();
    m_model.loadNotes(m_appState.sidebarFilter(), m_appState.sortOption());
    announceReplacedList();
}

void NoteListController::announceReplacedList()
{
    if (!std::exchange(m_replacingList, false))
        return;
    emit listReplaced();
}

void NoteListController::searchNow()
{
    if (m_searchSettle.isActive())
        startSearch();
}

void NoteListController::startSearch()
{
    m_searchSettle.stop();
    const QString query = m_appState.searchQuery();
    if (query.isEmpty())
        return;
    m_searchedQuery = query;
    m_headShown = false;
    if (m_searchWorker && m_model.isConfigured()) {
        m_searchWorker->search(query);
    } else {
        if (m_searchWorker)
            m_searchWorker->dropAnswers();
        m_model.search(query);
        announceReplacedList();
        emit searchAnswerShown();
        emit searchAnswered();
    }
}

bool NoteListController::isSearchPending() const
{
    return m_searchSettle.isActive() || (m_searchWorker && m_searchWorker->isSearching());
}

void NoteListController::cancelSearch()
{
    m_searchSettle.stop();
    if (m_searchWorker)
        m_searchWorker->dropAnswers();
}

// A note that left the store's search (trashed or deleted) while an answer
// was on its way: that answer was read before and could bring it back, so
// the query is asked again.
void NoteListController::searchAgainIfAnswerPending()
{
    if (!m_appState.searchQuery().isEmpty() && m_searchWorker && m_searchWorker->isSearching() &&
        !m_searchSettle.isActive())
        startSearch();
}

// The head of the newest search's answer: shown at once when the list is
// being replaced (another query), the rest of the list following with the
// whole answer. The same query searched again (a folder changed, an import
// ended) waits for the whole answer instead: its head would cut the list
// the user is in, and the whole answer changes it in place.
void NoteListController::showSearchHead(quint64, const QList<QUuid> &ids)
{
    if (m_appState.searchQuery().isEmpty() || !m_replacingList)
        return;
    m_model.showSearchHead(ids);
    m_headShown = true;
    const QUuid selected = m_appState.selectedNoteID();
    m_selectedAfterHead = !selected.isNull() && !ids.contains(selected);
    announceReplacedList();
    if (m_searchedQuery == m_appState.searchQuery())
        emit searchAnswerShown();
}

void NoteListController::showSearchResults(quint64, const QList<QUuid> &ids)
{
    if (m_appState.searchQuery().isEmpty())
        return;
    const bool headShown = std::exchange(m_headShown, false);
    m_model.showSearchResults(ids);
    // The head showed the new list from its top without the selected note,
    // which the whole answer may bring: it is scrolled into view then.
    if (headShown && std::exchange(m_selectedAfterHead, false) &&
        m_model.contains(m_appState.selectedNoteID()))
        m_replacingList = true;
    announceReplacedList();
    // While typing pauses, the answer to the query before the last key may
    // still come: it is shown, but it answers another query.
    if (m_searchedQuery == m_appState.searchQuery()) {
        if (!headShown)
            emit searchAnswerShown();
        emit searchAnswered();
    }
}

void NoteListController::clearSelection()
{
    m_appState.setSelectedNoteID({});
    m_appState.setSelectedNote(std::nullopt);
}

void NoteListController::onFilterChange()
{
    // A new filter shows its own list, also while a query is entered.
    m_replacingList = true;
    cancelSearch();
    m_model.loadNotes(m_appState.sidebarFilter(), m_appState.sortOption());
    const QUuid selected = m_appState.selectedNoteID();
    if (!selected.isNull() && !m_model.contains(selected))
        clearSelection();
    announceReplacedList();
}

void NoteListController::onSortChange()
{
    // With a query entered the results stay: the field still shows it.
    m_replacingList = true;
    refresh();
}

void NoteListController::onSearchChange()
{
    // Clearing the field shows the list at once; a query waits until the
    // typing pauses.
    m_replacingList = true;
    if (m_appState.searchQuery().isEmpty())
        refresh();
    else
        m_searchSettle.start();
}

void NoteListController::onSelectionChange()
{
    const QUuid selected = m_appState.selectedNoteID();
    if (selected.isNull() || !m_model.contains(selected))
        return;
    if (m_appState.selectedNote() && m_appState.selectedNote()->id == selected)
        return;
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
    if (!m_model.contains(action.noteID))
        return;
    switch (action.type) {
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
        searchAgainIfAnswerPending();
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
    emit noteCreated(created->id);
}

void NoteListController::tellRefusal()
{
    if (const std::optional<StoreFailureReason::Cause> cause = m_model.takeRefusal())
        m_prompts.showChangeRefused(StoreFailureReason::text(*cause));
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
        searchAgainIfAnswerPending();
    tellRefusal();
}

void NoteListController::restoreFromTrash(const QUuid &id)
{
    m_model.restoreFromTrash(id);
    tellRefusal();
}

void NoteListController::deletePermanently(const QUuid &id)
{
    const int at = m_model.indexOf(id);
    const QString title = at >= 0 ? m_model.row(at).title : QString();
    if (!m_prompts.confirmDeletePermanently(title))
        return;
    // The editor must not keep a note that no longer exists.
    const bool deleted = m_model.deletePermanently(id);
    if (deleted)
        searchAgainIfAnswerPending();
    if (deleted && m_appState.selectedNoteID() == id)
        clearSelection();
    tellRefusal();
}

void NoteListController::stopTracking(const QUuid &id)
{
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

void NoteListController::openMarkdownFiles()
{
    using LocalFileOpening::Entry;
    QList<LocalMarkdownFile::Refusal> refused;
    for (const QString &path : m_prompts.chooseFilesToOpen()) {
        if (!LocalFileOpening::accepts(Entry::openDialogOrFolder, path))
            continue;
        const LocalFileOpening::Opening opening =
            LocalFileOpening::open(path, &BookmarkManager::makeBookmarkData);
        if (opening.request) {
            openLocalFile(*opening.request);
            continue;
        }
        if (opening.bookmarkFailed)
            Log::line(QStringLiteral("[Local Files] Bookmark creation failed for ") +
                      opening.refusal.fileName + QStringLiteral(": ") + opening.refusal.detail);
        refused.append(opening.refusal);
    }
    reportNotOpened(refused);
}

void NoteListController::reportNotOpened(const QList<LocalMarkdownFile::Refusal> &refusals)
{
    if (!refusals.isEmpty())
        m_prompts.showFilesNotOpened(RefusedFilesText::notOpened(refusals));
}

void NoteListController::handleOpenLocalFile(const LocalFileOpenRequest &request)
{
    // Before the first load the request waits in the queue, which that load
    // opens. After it, taken from the queue first, so that the same file is
    // not opened a second time.
    if (!m_loaded)
        return;
    m_pendingLocalFiles.removeMatching(request.url);
    openLocalFile(request);
}

void NoteListController::processPendingLocalFileRequests()
{
    for (const LocalFileOpenRequest &request : m_pendingLocalFiles.takeAll())
        openLocalFile(request);
}

bool NoteListController::upgradeImportedNote(Note &note, const LocalFileOpenRequest &request)
{
    // Text edited in the app since the import is not thrown away unasked:
    // the file's text wins only when the two are the same.
    QByteArray bookmark = request.bookmarkData;
    if (note.content != request.content) {
        switch (m_prompts.chooseUpgradeText(note.title, request.url.fileName())) {
        case NoteListPrompts::UpgradeChoice::cancel:
            return false;
        case NoteListPrompts::UpgradeChoice::useFile:
            break;
        case NoteListPrompts::UpgradeChoice::keepNoteText: {
            const QString path = request.url.toLocalFile();
            QString error;
            if (!LocalMarkdownFile::writeText(path, note.content, &error)) {
                Log::line(QStringLiteral("Error upgrading note to local file: ") + error);
                return false;
            }
            // The file was replaced whole: bookmark the new one.
            try {
                bookmark = BookmarkManager::makeBookmarkData(path);
            } catch (const AppError &failure) {
                Log::line(QStringLiteral("Error upgrading note to local file: ") +
                          failure.message());
                return false;
            }
            break;
        }
        }
    }
    // A failed store keeps the note shown, with the new bookmark.
    m_model.upgradeToLocalFile(note, bookmark);
    tellRefusal();
    return true;
}

void NoteListController::openLocalFile(const LocalFileOpenRequest &request)
{
    NoteRepository *repository = m_model.repository();
    if (!repository)
        return;
    // One file, one note: a symlink or a "./" form finds the note of the
    // file it names.
    const QString path = LocalMarkdownFile::canonicalPath(request.url.toLocalFile());
    std::optional<Note> note;
    try {
        note = repository->fetchBySourceFilePath(path);
        if (!note && path != request.url.toLocalFile())
            note = repository->fetchBySourceFilePath(request.url.toLocalFile());
    } catch (const AppError &error) {
        // Not "no note": that would track the file a second time.
        Log::line(QStringLiteral("[Local Files] Error looking up note for ") +
                  request.url.fileName() + QStringLiteral(": ") + error.message());
        return;
    }
    if (note) {
        if (!note->tracksFile()) {
            if (!upgradeImportedNote(*note, request))
                return;
        }
    } else {
        note = m_model.createLocalFileNote(request.content, path, request.bookmarkData);
        if (!note) {
            // Nothing is shown for a note the store did not take; the
            // user is told why, as for a new note.
            m_prompts.showNoteNotCreated(StoreFailureReason::text(m_model.lastFailure()));
            return;
        }
    }

    if (m_appState.selectedNoteID() == note->id) {
        emit m_notifications.reloadCurrentNoteFromDisk();
        return;
    }
    m_appState.setSidebarFilter(SidebarFilter::localFiles());
    m_model.loadNotes(SidebarFilter::localFiles(), m_appState.sortOption());
    m_appState.setSelectedNoteID(note->id);
    m_appState.setSelectedNote(note);
}
