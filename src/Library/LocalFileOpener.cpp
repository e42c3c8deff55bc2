#include "Library/LocalFileOpener.h"

#include "Base/AppError.h"
#include "Base/Log.h"
#include "Library/LocalFileOpening.h"
#include "Library/NoteListPrompts.h"
#include "Library/NoteListViewModel.h"
#include "Library/RefusedFilesText.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/StoreFailureReason.h"

LocalFileOpener::LocalFileOpener(AppState &appState, AppNotifications &notifications,
                                 PendingLocalFiles &pendingLocalFiles, NoteListPrompts &prompts,
                                 NoteListViewModel &model, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_notifications(notifications)
    , m_pendingLocalFiles(pendingLocalFiles)
    , m_prompts(prompts)
    , m_model(model)
{
    connect(&notifications, &AppNotifications::openMarkdownPreview, this, [this] {
        Log::line(QStringLiteral("[Local Files] .openMarkdownPreview notification received"));
        openMarkdownFiles();
    });
    connect(&notifications, &AppNotifications::openLocalFile, this,
            &LocalFileOpener::handleOpenLocalFile);
}

void LocalFileOpener::listLoaded()
{
    m_listLoaded = true;
    processPendingLocalFileRequests();
}

void LocalFileOpener::openMarkdownFiles()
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

void LocalFileOpener::reportNotOpened(const QList<LocalMarkdownFile::Refusal> &refusals)
{
    if (!refusals.isEmpty())
        m_prompts.showFilesNotOpened(RefusedFilesText::notOpened(refusals));
}

void LocalFileOpener::handleOpenLocalFile(const LocalFileOpenRequest &request)
{
    // Before the first load the request waits in the queue, which that load
    // opens. After it, taken from the queue first, so that the same file is
    // not opened a second time.
    if (!m_listLoaded)
        return;
    m_pendingLocalFiles.removeMatching(request.url);
    openLocalFile(request);
}

void LocalFileOpener::processPendingLocalFileRequests()
{
    for (const LocalFileOpenRequest &request : m_pendingLocalFiles.takeAll())
        openLocalFile(request);
}

bool LocalFileOpener::upgradeImportedNote(Note &note, const LocalFileOpenRequest &request)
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
    m_prompts.tellRefusal(m_model.takeRefusal());
    return true;
}

void LocalFileOpener::openLocalFile(const LocalFileOpenRequest &request)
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
