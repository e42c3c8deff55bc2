/*
 * Keeps the sidebar's counts, tag tree and folder tree current and carries out its folder changes
 * and note filing. A part is read either at once on the window's connection (updateCounts,
 * loadTags, loadFolders through reloadIfChanged) or through a SidebarReadWorker whose answer
 * arrives in takeReading. Each route keeps its own marks, m_marks and m_readMarks, so a part the
 * store has not written since is skipped. m_awaitedParts ties the routes together: a load at once
 * takes its part out of the awaited answer. setup() must come first; until then every method
 * returns early.
 */
#include "Library/SidebarViewModel.h"

#include "Base/AppError.h"
#include "Base/Log.h"
#include "Library/SidebarReadWorker.h"
#include "Library/SidebarReading.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Store/Text/TagTree.h"

#include <QRegularExpression>

#include <utility>

namespace {

// Sets the field and emits its notify signal only on a real change: a count that is 12 before and
// after sends nothing.
template <typename T, typename Signal>
void assign(SidebarViewModel *model, T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(model->*changed)();
}

// Depth-first, parent before children: the folder's own id, then each child's subtree in order.
void collectSubtree(const Folder &folder, QList<QUuid> &ids)
{
    ids.append(folder.id);
    for (const Folder &child : folder.children)
        collectSubtree(child, ids);
}

// Searches every level of the tree; the pointer points into `folders` and holds only while that
// list is not reassigned.
const Folder *findFolder(const QList<Folder> &folders, const QUuid &id)
{
    for (const Folder &folder : folders) {
        if (folder.id == id)
            return &folder;
        if (const Folder *found = findFolder(folder.children, id))
            return found;
    }
    return nullptr;
}

} // namespace

SidebarViewModel::SidebarViewModel(QObject *parent)
    : QObject(parent)
{
}

SidebarViewModel::~SidebarViewModel() = default;

bool SidebarViewModel::readPending() const
{
    // False without a worker, which is the case before setup() or when the worker's connection
    // could not be opened.
    return m_worker && m_worker->isReading();
}

template <typename Load>
void SidebarViewModel::reloadIfChanged(SidebarPart part, Load load)
{
    // A reference, so the assignments below update m_marks itself.
    SqliteConnection::ChangeMark &mark = m_marks.of(part);
    SqliteConnection::ChangeMark now;
    try {
        now = m_context->changeMark();
    } catch (const AppError &) {
        // Without a mark the part is read again; the read reports its own
        // failure.
        mark = {};
        now = {};
    }
    // An empty mark never counts as unchanged: after a failed mark, or before the first read,
    // `load` always runs.
    if (now == mark && now != SqliteConnection::ChangeMark{})
        return;
    // A failed load keeps the old mark, so the next call tries again.
    if (!load())
        return;
    mark = now;
    // What an awaited answer would bring of this part is older, or no newer.
    m_awaitedParts &= ~SidebarParts(part);
    if (!m_awaitedParts && m_worker)
        m_worker->dropAnswers();
}

void SidebarViewModel::setup(SqliteConnection &context)
{
    m_context = &context;
    // A new connection's marks mean nothing against the old ones, so every part is read anew.
    m_marks = m_readMarks = {};
    m_awaitedParts = {};
    m_folderRepository = std::make_unique<FolderRepository>(context);
    m_rowRepository = std::make_unique<NoteRowRepository>(context);
    // The old worker goes before the new one opens; its answer is dropped.
    m_worker.reset();
    try {
        m_worker = std::make_unique<SidebarReadWorker>(context.path());
    } catch (const AppError &error) {
        Log::line(QStringLiteral("The sidebar reads the store on the window's thread: ") +
                  error.message());
        // m_worker stays null, and request() then loads every part at once.
        return;
    }
    connect(m_worker.get(), &SidebarReadWorker::done, this, &SidebarViewModel::takeReading);
}

void SidebarViewModel::takeCounts(const NoteCounts &counts)
{
    assign(this, m_allNotesCount, qint64(counts.allNotes), &SidebarViewModel::allNotesCountChanged);
    assign(this, m_localFilesCount, qint64(counts.localFiles),
           &SidebarViewModel::localFilesCountChanged);
    assign(this, m_archivedCount, qint64(counts.archived), &SidebarViewModel::archivedCountChanged);
    assign(this, m_trashCount, qint64(counts.trash), &SidebarViewModel::trashCountChanged);
}

void SidebarViewModel::updateCounts()
{
    if (!m_rowRepository)
        return;
    reloadIfChanged(SidebarPart::counts, [this] {
        NoteCounts counts;
        // A count that cannot be taken is reported, not shown as 0.
        if (!m_calls.run("Error counting notes: ", [&] { counts = m_rowRepository->counts(); }))
            return false;
        takeCounts(counts);
        return true;
    });
}

void SidebarViewModel::loadTags()
{
    if (!m_rowRepository)
        return;
    reloadIfChanged(SidebarPart::tags, [this] {
        // The store links each note to the tags its text names whenever it
        // is saved; reading the links of the live notes gives the same paths
        // as reading their texts, without reading the texts.
        QStringList paths;
        if (!m_calls.run("Error loading tags: ", [&] { paths = m_rowRepository->liveTagPaths(); }))
            return false;
        assign(this, m_tagTree, TagTree::buildTagTree(paths), &SidebarViewModel::tagTreeChanged);
        return true;
    });
}

void SidebarViewModel::loadFolders()
{
    if (!m_folderRepository)
        return;
    reloadIfChanged(SidebarPart::folders, [this] {
        QList<Folder> folders;
        if (!m_calls.run("Error loading folders: ",
                         [&] { folders = m_folderRepository->fetchRootFolders(); }))
            return false;
        assign(this, m_folders, folders, &SidebarViewModel::foldersChanged);
        return true;
    });
}

void SidebarViewModel::request(SidebarParts parts)
{
    // Nothing is read before setup() or for an empty set of parts.
    if (!m_rowRepository || !parts)
        return;
    if (!m_worker) {
        if (parts & SidebarPart::counts)
            updateCounts();
        if (parts & SidebarPart::tags)
            loadTags();
        if (parts & SidebarPart::folders)
            loadFolders();
        return;
    }
    // The awaited answer is dropped: this request brings its parts too.
    if (readPending())
        parts |= m_awaitedParts;
    m_awaitedParts = parts;
    // The worker's marks let it skip unchanged parts, and the shown tree lets it compare and diff
    // against it.
    m_worker->read({parts, m_readMarks, m_tagTree});
}

void SidebarViewModel::takeReading(quint64, const SidebarReading &reading)
{
    // Parts loaded at once since the request are no longer awaited and are ignored here, even if
    // the reading carries them.
    const SidebarParts parts = m_awaitedParts & reading.parts;
    m_awaitedParts = {};
    // Whether the answer brings this part: a failed read is reported, keeps
    // what is shown and is read again next time.
    const auto brings = [&](SidebarPart part, const std::optional<QString> &error,
                            const char *errorPrefix) {
        if (!(parts & part))
            return false;
        if (reading.unchanged & part) {
            // Nothing is shown anew, but the mark moves on so the next request can skip this part
            // again.
            m_readMarks.of(part) = reading.mark;
            return false;
        }
        if (error) {
            // An empty mark makes the next request read this part again.
            m_readMarks.of(part) = {};
            Log::line(QString::fromUtf8(errorPrefix) + *error);
            return false;
        }
        m_readMarks.of(part) = reading.mark;
        return true;
    };
    if (brings(SidebarPart::counts, reading.countsError, "Error counting notes: "))
        takeCounts(reading.counts);
    // A tags part with tagTreeChanged false means the worker found the tree equal to the one
    // shown; only its mark moves.
    if (brings(SidebarPart::tags, reading.tagsError, "Error loading tags: ") &&
        reading.tagTreeChanged) {
        // While the signal is emitted, listeners see the new tree, the old one and the worker's
        // diff. Afterwards the diff is cleared and the old tree is handed to the worker's thread,
        // so m_tagTreeBefore is empty again.
        m_tagTreeBefore = std::exchange(m_tagTree, reading.tagTree);
        m_tagTreeDiff = &reading.tagTreeDiff;
        emit tagTreeChanged();
        m_tagTreeDiff = nullptr;
        m_worker->release(std::exchange(m_tagTreeBefore, {}));
    }
    if (brings(SidebarPart::folders, reading.foldersError, "Error loading folders: "))
        assign(this, m_folders, reading.folders, &SidebarViewModel::foldersChanged);
}

std::optional<Folder> SidebarViewModel::createFolder(const QString &name,
                                                     const std::optional<QUuid> &parentID)
{
    if (!m_folderRepository)
        return std::nullopt;
    std::optional<Folder> created;
    // m_calls.change logs a refusal and keeps it for takeRefusal(); `created` is then left unset.
    if (!m_calls.change(*m_context, "Error creating folder: ", [&] {
            created = m_folderRepository->createFolder(name, parentID);
        }))
        return std::nullopt;
    // The write moved the window connection's mark, so the folders are read again at once.
    loadFolders();
    return created;
}

bool SidebarViewModel::renameFolder(const QUuid &id, const QString &newName)
{
    if (!m_folderRepository || !m_calls.change(*m_context, "Error renaming folder: ", [&] {
            m_folderRepository->renameFolder(id, newName);
        }))
        return false;
    loadFolders();
    return true;
}

bool SidebarViewModel::deleteFolder(const QUuid &id)
{
    if (!m_folderRepository || !m_calls.change(*m_context, "Error deleting folder: ", [&] {
            m_folderRepository->deleteFolder(id);
        }))
        return false;
    loadFolders();
    return true;
}

QList<QUuid> SidebarViewModel::subtreeIDs(const QUuid &id) const
{
    QList<QUuid> ids;
    // Looks only in the loaded tree, not in the store.
    if (const Folder *folder = findFolder(m_folders, id))
        collectSubtree(*folder, ids);
    return ids;
}

QList<QUuid> SidebarViewModel::droppedNoteIDs(const QStringList &items)
{
    // Anchored at both ends, so braces, spaces or extra text reject the item.
    static const QRegularExpression canonical(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    QList<QUuid> ids;
    for (const QString &item : items) {
        if (canonical.match(item).hasMatch())
            ids.append(QUuid::fromString(item));
    }
    return ids;
}

bool SidebarViewModel::noteIsInOtherFolder(const QUuid &noteID, const QUuid &folderID)
{
    if (!m_rowRepository)
        return false;
    QList<QUuid> folders;
    // A failed read is logged and answered as false, as if the note were in no other folder.
    if (!m_calls.run("Error loading folders: ",
                     [&] { folders = m_rowRepository->folderIDs(noteID); }))
        return false;
    for (const QUuid &id : folders) {
        // Example: a note in folders A and B, asked about A, gives true; a note in A only gives
        // false.
        if (id != folderID)
            return true;
    }
    return false;
}

template <typename Each>
int SidebarViewModel::fileEach(const QList<QUuid> &noteIDs, const char *errorPrefix, Each each)
{
    if (!m_folderRepository)
        return 0;
    // One transaction for the whole drop: another program's lock is waited
    // for once, and a refusal leaves every note as it was.
    const bool filed = m_calls.change(*m_context, errorPrefix, [&] {
        SqliteTransaction transaction(*m_context);
        for (const QUuid &id : noteIDs)
            each(id);
        transaction.commit();
    });
    // One reload for the whole drop.
    loadFolders();
    // All or nothing: three ids filed give 3, a refused drop gives 0. A repeated id counts each
    // time.
    return filed ? int(noteIDs.size()) : 0;
}

int SidebarViewModel::addNotesToFolder(const QList<QUuid> &noteIDs, const QUuid &folderID)
{
    // The lambda runs only inside fileEach, after its check that m_folderRepository exists.
    return fileEach(noteIDs, "Error adding note to folder: ", [&](const QUuid &id) {
        m_folderRepository->addNoteToFolder(id, folderID);
    });
}

int SidebarViewModel::moveNotesToFolder(const QList<QUuid> &noteIDs, const QUuid &folderID)
{
    return fileEach(noteIDs, "Error moving note to folder: ", [&](const QUuid &id) {
        m_folderRepository->moveNoteToFolder(id, folderID);
    });
}

int SidebarViewModel::removeNotesFromAllFolders(const QList<QUuid> &noteIDs)
{
    return fileEach(noteIDs, "Error removing note from all folders: ", [&](const QUuid &id) {
        m_folderRepository->removeNoteFromAllFolders(id);
    });
}
