/*
 * Keeps the notes list as an ordered list of note identifiers plus a bounded cache of rows read
 * from the store when a view first asks for them. configure() must come first: until it has made
 * the repositories, loads, searches and changes return early. Loads and searches hand their
 * identifiers to setIDs(), and placeIDs() turns the difference into removed, inserted or changed
 * rows. A list that a load filled is set aside when a search replaces it, and the next load with
 * the same filter, sort and store mark restores it. Changes go through m_calls, and the list is
 * edited in place only once the store has taken them.
 */
#include "Library/NoteListViewModel.h"

#include "Base/AppError.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NewNote.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteBusyWait.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Text/NoteText.h"
#include "Store/Text/TagExtraction.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>
#include <utility>

namespace {

// Rows read around the one a view asks for: about two screens.
constexpr int pageBefore = 32;
// So a page spans at most 32 + 96 = 128 rows, and the cache limit below comes to 8 × 128 = 1024
// rows.
constexpr int pageAfter = 96;
// Rows held at most: eight pages around the part of the list in view, so
// memory stays flat however long the list and however far it is walked.
constexpr int rowCacheLimit = 8 * (pageBefore + pageAfter);

} // namespace

// mimeData() puts the same newline-separated identifiers under this type as it puts under plain
// text.
QString NoteListViewModel::noteIDsMimeType()
{
    return QStringLiteral("application/x-qelfolian-note-ids");
}

QString NoteListViewModel::dragText(const QUuid &id)
{
    // WithoutBraces gives the 36-character hyphenated form, and toUpper makes the hex digits upper
    // case, so one identifier is always dragged as the same text.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

NoteListViewModel::NoteListViewModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

NoteListViewModel::~NoteListViewModel() = default;

void NoteListViewModel::configure(SqliteConnection &context)
{
    // Kept as a raw pointer for change marks and busy waits, so the connection must outlive this
    // model; calling configure again replaces all four repositories.
    m_context = &context;
    m_repository = std::make_unique<NoteRepository>(context);
    m_attachmentRepository = std::make_unique<AttachmentRepository>(context);
    m_folderRepository = std::make_unique<FolderRepository>(context);
    m_rowRepository = std::make_unique<NoteRowRepository>(context);
}

void NoteListViewModel::loadNotes(const SidebarFilter &filter, SortOption sort)
{
    // Not configured yet: nothing is read, and the list stays as it was.
    if (!m_rowRepository)
        return;
    // A list that a search set aside comes back without reading the store.
    if (restoreLoadedList(filter, sort))
        return;
    std::optional<SqliteConnection::ChangeMark> mark;
    try {
        // Taken before the read: a write meanwhile moves it.
        mark = m_context->changeMark();
    } catch (const AppError &) {
        // Without a mark the list is read again next time.
    }
    QList<QUuid> ids;
    // A failed read returns here, so the ids, rows and m_shownLoad all stay as they were.
    if (!m_calls.run("Error loading notes: ",
                     [&] { ids = m_rowRepository->fetchIDs(filter, sort); }))
        return;
    setIDs(std::move(ids));
    // Reset before it is set again, so that a load without a mark leaves no earlier filter behind;
    // a later search then sets nothing aside.
    m_shownLoad.reset();
    if (mark)
        m_shownLoad = LoadedList{filter, sort, *mark, {}, {}};
}

bool NoteListViewModel::restoreLoadedList(const SidebarFilter &filter, SortOption sort)
{
    // The exchange empties m_beforeSearch whatever the outcome: a set-aside list is offered to one
    // load only, and a mismatch drops it.
    std::optional<LoadedList> kept = std::exchange(m_beforeSearch, std::nullopt);
    if (!kept || !(kept->filter == filter) || kept->sort != sort)
        return false;
    // If the mark has moved, or cannot be read, the store may have been written since, so the
    // caller reads the list again.
    try {
        if (!(m_context->changeMark() == kept->mark))
            return false;
    } catch (const AppError &) {
        return false;
    }
    // The rows read for it are the store's still: nothing is read again.
    const int oldCount = count();
    // The kept list was a whole load, so the list is complete again. countChanged also fires when
    // only a head was shown, because a head's count was never announced.
    const bool wasComplete = std::exchange(m_complete, true);
    beginResetModel();
    m_ids = std::move(kept->ids);
    m_rows = std::move(kept->rows);
    endResetModel();
    if (count() != oldCount || !wasComplete)
        emit countChanged();
    // The ids and rows stay out of m_shownLoad until keepLoadedList() copies them, so the restored
    // list can be set aside again by the next search.
    m_shownLoad = LoadedList{filter, sort, kept->mark, {}, {}};
    return true;
}

void NoteListViewModel::keepLoadedList()
{
    // Only the list a load filled is kept, once: a search's answer that
    // replaces another answer keeps nothing.
    if (!m_shownLoad)
        return;
    // These are copies: the list still shows these ids and rows until setIDs() replaces them.
    m_beforeSearch = std::exchange(m_shownLoad, std::nullopt);
    m_beforeSearch->ids = m_ids;
    m_beforeSearch->rows = m_rows;
}

void NoteListViewModel::search(const QString &query)
{
    if (!m_rowRepository)
        return;
    QList<QUuid> ids;
    // If the search fails, the list and any set-aside list stay as they were. keepLoadedList()
    // runs before setIDs(), so it sets aside the loaded list and not the answer.
    if (m_calls.run("Error searching: ", [&] { ids = m_rowRepository->searchIDs(query); })) {
        keepLoadedList();
        setIDs(std::move(ids));
    }
}

void NoteListViewModel::showSearchResults(QList<QUuid> ids)
{
    keepLoadedList();
    setIDs(std::move(ids), true);
}

void NoteListViewModel::showSearchHead(QList<QUuid> ids)
{
    keepLoadedList();
    // With complete false, countChanged stays silent until showSearchResults() brings the whole
    // answer.
    setIDs(std::move(ids), false);
}

void NoteListViewModel::setIDs(QList<QUuid> ids, bool complete)
{
    const int oldCount = count();
    // Example: a head of 50 shown over a whole list of 50 sets m_complete false and emits nothing.
    // The whole answer of 50 then emits, because wasComplete was false even though the count did
    // not change.
    const bool wasComplete = std::exchange(m_complete, complete);
    placeIDs(std::move(ids));
    // A head's count is not the answer's: only the whole list tells it.
    if (complete && (count() != oldCount || !wasComplete))
        emit countChanged();
}

void NoteListViewModel::placeIDs(QList<QUuid> ids)
{
    // An equal list re-reads only the rows held in the cache, compares each with its previous
    // copy, and emits dataChanged only for those that differ.
    if (ids == m_ids) {
        // Same notes, same order: only rows whose fields changed are told.
        if (m_rows.isEmpty())
            return;
        QList<NoteRow> fresh;
        // If the read fails, the held rows stay as they were.
        if (!m_calls.run("Error loading notes: ",
                         [&] { fresh = m_rowRepository->fetchRows(m_rows.keys()); }))
            return;
        // Only the rows the store returns are held again; a row it no longer returns is read
        // afresh when next asked for.
        QHash<QUuid, NoteRow> previous = std::exchange(m_rows, {});
        for (NoteRow &row : fresh) {
            const bool changed = previous.value(row.id) != row;
            const QUuid id = row.id;
            m_rows.insert(id, std::move(row));
            if (changed) {
                // indexOf() gives the first position of the id.
                const QModelIndex at = index(indexOf(id));
                emit dataChanged(at, at);
            }
        }
        return;
    }

    // Keep the rows before and after the part that differs, so that a view
    // keeps its scroll position and selection outside it.
    qsizetype head = 0;
    const qsizetype shorter = std::min(ids.size(), m_ids.size());
    while (head < shorter && ids[head] == m_ids[head])
        ++head;
    qsizetype tail = 0;
    // tail is bounded by shorter - head, so the common tail never overlaps the common head. For
    // example, old A A and new A give head 1 and tail 0, and row 1 is removed.
    while (tail < shorter - head && ids[ids.size() - 1 - tail] == m_ids[m_ids.size() - 1 - tail])
        ++tail;
    const qsizetype removeEnd = m_ids.size() - tail;
    const qsizetype insertEnd = ids.size() - tail;
    // Nothing is in common at either end, so one reset replaces the list and drops every held row.
    if (head == 0 && tail == 0) {
        beginResetModel();
        m_ids = std::move(ids);
        m_rows.clear();
        endResetModel();
    } else {
        if (removeEnd > head) {
            beginRemoveRows({}, int(head), int(removeEnd - 1));
            for (qsizetype i = head; i < removeEnd; ++i)
                m_rows.remove(m_ids[i]);
            m_ids.remove(head, removeEnd - head);
            endRemoveRows();
        }
        if (insertEnd > head) {
            beginInsertRows({}, int(head), int(insertEnd - 1));
            // Null ids open the space inside the begin/end pair and are then overwritten from the
            // new list, so views see the inserted ids when endInsertRows() fires.
            m_ids.insert(head, insertEnd - head, QUuid());
            std::copy(ids.cbegin() + head, ids.cbegin() + insertEnd, m_ids.begin() + head);
            endInsertRows();
        }
        // Rows kept may still have changed fields (a reload after a save).
        placeIDs(m_ids);
    }
}

void NoteListViewModel::removeID(const QUuid &id)
{
    bool removed = false;
    // Every occurrence is removed. After a removal, position i holds the next element, so the
    // search resumes from i.
    for (qsizetype i = m_ids.indexOf(id); i >= 0; i = m_ids.indexOf(id, i)) {
        beginRemoveRows({}, int(i), int(i));
        m_ids.remove(i);
        endRemoveRows();
        removed = true;
    }
    m_rows.remove(id);
    // countChanged is emitted once, however many rows went, and not at all when the id was not
    // listed.
    if (removed)
        emit countChanged();
}

std::optional<Note> NoteListViewModel::createNote(const std::optional<QString> &tagPath,
                                                  const std::optional<QUuid> &folderID)
{
    if (!m_repository)
        return std::nullopt;
    // The window asked for it: another program's write lock fails it soon
    // instead of holding the window.
    const SqliteBusyWait shortWait(*m_context, SqliteBusyWait::windowMilliseconds);
    std::optional<Note> created;
    m_calls.run("Error creating note: ", [&] {
        NewNote draft;
        // The tag is written on a line of its own below the heading: a
        // note's tags are read from its text at every save, so the link
        // alone would go with the first edit.
        draft.text = QStringLiteral("# \n");
        draft.title = QString();
        const std::optional<QString> writtenTag =
            tagPath ? TagExtraction::inlineTag(*tagPath) : std::nullopt;
        if (writtenTag)
            draft.text += *writtenTag + QLatin1Char('\n');
        draft.tagPath = tagPath;
        draft.linksTextTags = false;
        draft.folderID = folderID;
        // Set only once the note is committed: one the store refused is
        // never listed.
        created = m_repository->create(draft);
    });
    // The note is listed first without a reload, whatever the sort.
    if (created)
        insertFront(*created);
    return created;
}

void NoteListViewModel::insertFront(const Note &note)
{
    // Always row 0. The row is built from the note itself, so no store read is needed.
    beginInsertRows({}, 0, 0);
    m_ids.prepend(note.id);
    m_rows.insert(note.id, NoteRow::fromNote(note));
    endInsertRows();
    emit countChanged();
}

bool NoteListViewModel::togglePin(const QUuid &id)
{
    // The row is touched only after the store has taken the change. A note that is not listed
    // still counts as success.
    if (!m_repository ||
        !m_calls.change(*m_context, "Error toggling pin: ", [&] { m_repository->togglePin(id); }))
        return false;
    const int at = indexOf(id);
    if (at < 0)
        return true;
    const auto held = m_rows.find(id);
    // A held row flips in place rather than being read again. A row that is not held is read
    // fresh, already changed, when next asked for.
    if (held != m_rows.end())
        held->isPinned = !held->isPinned;
    emit dataChanged(index(at), index(at));
    return true;
}

bool NoteListViewModel::toggleArchive(const QUuid &id)
{
    if (!m_repository || !m_calls.change(*m_context, "Error toggling archive: ", [&] {
            m_repository->toggleArchive(id);
        }))
        return false;
    // The note leaves the current list whichever way the archive flag went.
    removeID(id);
    return true;
}

bool NoteListViewModel::tracksFile(const QUuid &id) const
{
    std::optional<NoteRow> stored;
    // A failed read counts as not tracking a file.
    m_calls.run("Error loading notes: ", [&] { stored = m_rowRepository->fetchRow(id); });
    return stored && stored->tracksFile();
}

bool NoteListViewModel::moveToTrash(const QUuid &id)
{
    if (!m_repository)
        return false;
    // A file-tracking note is deleted through stopTracking() instead of being trashed, which
    // leaves the file itself alone.
    if (tracksFile(id))
        return stopTracking(id);
    if (!m_calls.change(*m_context,
                        "Error moving to trash: ", [&] { m_repository->moveToTrash(id); }))
        return false;
    removeID(id);
    return true;
}

bool NoteListViewModel::restoreFromTrash(const QUuid &id)
{
    if (!m_repository || !m_calls.change(*m_context, "Error restoring from trash: ", [&] {
            m_repository->restoreFromTrash(id);
        }))
        return false;
    removeID(id);
    return true;
}

bool NoteListViewModel::deletePermanently(const QUuid &id)
{
    if (!m_repository ||
        !m_calls.change(*m_context, "Error deleting note: ", [&] { m_repository->deleteNote(id); }))
        return false;
    removeID(id);
    return true;
}

bool NoteListViewModel::stopTracking(const QUuid &id)
{
    // The file check runs again here, because stopTracking() is also called on its own.
    if (!m_repository || !tracksFile(id))
        return false;
    if (!m_calls.change(*m_context, "Error stopping tracking of local file: ", [&] {
            m_repository->deleteNote(id);
        }))
        return false;
    removeID(id);
    return true;
}

std::optional<Note> NoteListViewModel::createLocalFileNote(const QString &text, const QString &path,
                                                           const QByteArray &bookmarkData)
{
    if (!m_repository)
        return std::nullopt;
    // The window asked for it, as for a new note.
    const SqliteBusyWait shortWait(*m_context, SqliteBusyWait::windowMilliseconds);
    std::optional<Note> created;
    m_calls.run("Error creating local file note: ", [&] {
        NewNote draft;
        draft.text = text;
        draft.title = NoteText::extractTitle(text);
        // An empty extracted title falls back to the file name without its last suffix; for
        // example, /a/b.draft.md gives b.draft.
        if (draft.title->isEmpty())
            draft.title = QFileInfo(path).completeBaseName();
        draft.sourceFilePath = path;
        draft.bookmarkData = bookmarkData;
        created = m_repository->create(draft);
    });
    if (created)
        insertFront(*created);
    return created;
}

bool NoteListViewModel::upgradeToLocalFile(Note &note, const QByteArray &bookmarkData)
{
    if (!m_repository)
        return false;
    // The caller's note is changed before the store is asked, and it stays changed if the store
    // refuses. The listed row is not touched here.
    note.bookmarkData = bookmarkData;
    note.content.clear();
    return m_calls.change(
        *m_context, "Error upgrading note to local file: ", [&] { m_repository->update(note); });
}

bool NoteListViewModel::addToFolder(const QUuid &noteID, const QUuid &folderID)
{
    // Folder changes leave the list's ids and rows as they are.
    return m_folderRepository && m_calls.change(*m_context, "Error adding note to folder: ", [&] {
        m_folderRepository->addNoteToFolder(noteID, folderID);
    });
}

bool NoteListViewModel::removeFromFolder(const QUuid &noteID, const QUuid &folderID)
{
    return m_folderRepository &&
        m_calls.change(*m_context, "Error removing note from folder: ", [&] {
            m_folderRepository->removeNoteFromFolder(noteID, folderID);
        });
}

bool NoteListViewModel::removeFromAllFolders(const QUuid &noteID)
{
    return m_folderRepository &&
        m_calls.change(*m_context, "Error removing note from all folders: ", [&] {
            m_folderRepository->removeNoteFromAllFolders(noteID);
        });
}

bool NoteListViewModel::replaceNote(const Note &note)
{
    const int at = indexOf(note.id);
    if (at < 0)
        return false;
    NoteRow row = NoteRow::fromNote(note);
    const auto held = m_rows.constFind(note.id);
    // An unchanged row emits nothing but still counts as listed.
    if (held != m_rows.cend() && *held == row)
        return true;
    m_rows.insert(note.id, std::move(row));
    emit dataChanged(index(at), index(at));
    return true;
}

void NoteListViewModel::setNotesNotStored(const QList<QUuid> &ids)
{
    QSet<QUuid> notStored(ids.cbegin(), ids.cend());
    // The symmetric difference: previous {A, B} and new {B, C} give {A, C}, and only those rows
    // are told, for TextNotStoredRole alone.
    const QSet<QUuid> changed = (notStored - m_notStored) + (m_notStored - notStored);
    m_notStored = std::move(notStored);
    for (const QUuid &id : changed) {
        const int at = indexOf(id);
        if (at >= 0)
            emit dataChanged(index(at), index(at), {TextNotStoredRole});
    }
}

void NoteListViewModel::loadPageAround(int at) const
{
    // Trimming keeps at most 512 rows around at, and the page read next lies inside that window,
    // so after a trim the cache holds at most 512 rows.
    if (m_rows.size() > rowCacheLimit)
        keepRowsAround(at);
    QList<QUuid> wanted;
    const int first = std::max(0, at - pageBefore);
    // last is exclusive and capped at count(). For example, at 10 in a list of 50 asks for rows 0
    // to 49.
    const int last = std::min(count(), at + pageAfter);
    for (int i = first; i < last; ++i) {
        if (!m_rows.contains(m_ids[i]))
            wanted.append(m_ids[i]);
    }
    QList<NoteRow> rows;
    // If the read fails, nothing is added, and row() then returns an empty row carrying only the
    // id.
    if (!m_calls.run("Error loading notes: ", [&] { rows = m_rowRepository->fetchRows(wanted); }))
        return;
    for (NoteRow &row : rows) {
        const QUuid id = row.id;
        m_rows.insert(id, std::move(row));
    }
}

void NoteListViewModel::keepRowsAround(int at) const
{
    // The rows near the one asked for stay (what is in view and what the
    // next scroll reaches, not read again); those farther off are dropped.
    QHash<QUuid, NoteRow> kept;
    kept.reserve(rowCacheLimit / 2);
    // A window of 256 rows on each side of at, clipped to the list: rowCacheLimit / 4 each way,
    // which is why the reserve is rowCacheLimit / 2.
    const int first = std::max(0, at - rowCacheLimit / 4);
    const int last = std::min(count(), at + rowCacheLimit / 4);
    for (int i = first; i < last; ++i) {
        const auto held = m_rows.constFind(m_ids[i]);
        if (held != m_rows.cend())
            kept.insert(held.key(), *held);
    }
    m_rows = std::move(kept);
}

NoteRow NoteListViewModel::row(int at) const
{
    // Positions outside the list give a default row and read nothing.
    if (at < 0 || at >= count())
        return {};
    const QUuid id = m_ids[at];
    auto held = m_rows.constFind(id);
    // The store is read only for a row that is not held, and only once configured.
    if (held == m_rows.cend() && m_rowRepository) {
        loadPageAround(at);
        held = m_rows.constFind(id);
    }
    if (held != m_rows.cend())
        return *held;
    // Deleted behind the list's back: an empty row until the next load.
    NoteRow missing;
    missing.id = id;
    return missing;
}

std::optional<Note> NoteListViewModel::fetchNote(const QUuid &id, const QString &errorPrefix) const
{
    std::optional<Note> note;
    // Before configure this returns none without printing anything.
    if (m_repository)
        m_calls.run(errorPrefix.toUtf8().constData(), [&] { note = m_repository->fetchByID(id); });
    return note;
}

int NoteListViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant NoteListViewModel::data(const QModelIndex &at, int role) const
{
    if (!checkIndex(at, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case NoteIDRole:
        return QVariant::fromValue(m_ids[at.row()]);
    case NoteRowRole:
        // NoteRowRole and DisplayRole go through row(), so asking for either may read a page from
        // the store.
        return QVariant::fromValue(row(at.row()));
    case TextNotStoredRole:
        // Answered from the set alone, without a store read.
        return m_notStored.contains(m_ids[at.row()]);
    case Qt::DisplayRole:
        return row(at.row()).title;
    default:
        break;
    }
    return {};
}

Qt::ItemFlags NoteListViewModel::flags(const QModelIndex &at) const
{
    if (!at.isValid())
        return Qt::NoItemFlags;
    // Rows can be dragged out but nothing can be dropped on them.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
        Qt::ItemNeverHasChildren;
}

QStringList NoteListViewModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), noteIDsMimeType()};
}

QMimeData *NoteListViewModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList texts;
    for (const QModelIndex &at : indexes) {
        // Invalid or out-of-range indexes are skipped; if none are left, no data is made.
        if (at.isValid() && at.row() < count())
            texts.append(dragText(m_ids[at.row()]));
    }
    if (texts.isEmpty())
        return nullptr;
    // Returned as a new object; under Qt's model contract the caller takes ownership of it.
    auto *data = new QMimeData;
    data->setText(texts.join(QLatin1Char('\n')));
    // toLatin1 loses nothing here, because dragText() gives only hex digits and hyphens.
    data->setData(noteIDsMimeType(), texts.join(QLatin1Char('\n')).toLatin1());
    return data;
}

Qt::DropActions NoteListViewModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}
