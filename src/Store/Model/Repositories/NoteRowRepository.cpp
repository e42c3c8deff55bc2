#include "Store/Model/Repositories/NoteRowRepository.h"

#include "Store/Model/Repositories/NoteFetchRequest.h"
#include "Store/Model/Repositories/NoteIDSet.h"
#include "Store/Sqlite/SearchFolding.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

const char *const rowColumns =
    "n.id, n.title, n.preview, n.createdAt, n.modifiedAt, n.isPinned, n.isArchived, n.isTrashed,"
    " n.wordCount, n.tagCount, n.syncStatus, n.sourceFilePath, n.hasBookmark";

NoteRow rowFrom(const SqliteStatement &statement)
{
    NoteRow row;
    row.id = statement.columnUuid(0);
    row.title = statement.columnText(1);
    row.preview = statement.columnText(2);
    row.createdAt = statement.columnDate(3);
    row.modifiedAt = statement.columnDate(4);
    row.isPinned = statement.columnBool(5);
    row.isArchived = statement.columnBool(6);
    row.isTrashed = statement.columnBool(7);
    row.wordCount = statement.columnInt64(8);
    row.tagCount = statement.columnInt64(9);
    row.syncStatus = SyncStatusValues::fromRawValue(int(statement.columnInt64(10)))
                         .value_or(SyncStatus::pending);
    row.sourceFilePath = statement.columnOptionalText(11);
    row.hasBookmark = statement.columnBool(12);
    return row;
}

// The index that holds the live notes in the list's order for this sort, id
// included, so that a list is read from it in order without a sort.
QString listIndex(SortOption sort)
{
    switch (sort) {
    case SortOption::modifiedDate:
        break;
    case SortOption::createdDate:
        return QStringLiteral("NoteRow_listByCreated");
    case SortOption::title:
        return QStringLiteral("NoteRow_listByTitle");
    case SortOption::wordCount:
        return QStringLiteral("NoteRow_listByWords");
    }
    return QStringLiteral("NoteRow_list");
}

// The ids of a filter's notes in the list's order. A filter by links reads
// the ids of its linked notes first and then picks them out of the ordered
// list: looking a note up by its text id costs about a microsecond, which
// over every live note (or every link) cost more than the rest of the list.
QList<QUuid> orderedIDs(SqliteConnection &db, const NoteFetchRequest &request, SortOption sort)
{
    // Ids are compared as the values the list returns; the store writes
    // every id in one form, so equal values are equal texts.
    NoteIDSet inSet;
    if (!request.noteSet.isEmpty()) {
        SqliteStatement set = db.prepare(request.noteSet);
        for (int i = 0; i < request.arguments.size(); ++i)
            set.bind(i + 1, request.arguments[i]);
        while (set.step())
            inSet.insert(set.columnUuid(0));
    }
    SqliteStatement statement =
        db.prepare(QStringLiteral("SELECT n.id FROM NoteRow n INDEXED BY %1 WHERE %2 ORDER BY %3")
                       .arg(listIndex(sort), request.predicate, request.order));
    if (request.noteSet.isEmpty()) {
        for (int i = 0; i < request.arguments.size(); ++i)
            statement.bind(i + 1, request.arguments[i]);
    }
    QList<QUuid> result;
    while (statement.step()) {
        const QUuid id = statement.columnUuid(0);
        if (request.noteSet.isEmpty() || inSet.contains(id) == request.keepsNoteSet)
            result.append(id);
    }
    return result;
}

// A list of note ids as a JSON array, for json_each(), each id once.
template <typename Ids>
QString jsonIDList(const Ids &ids)
{
    QByteArray list = "[";
    for (const QUuid &id : ids) {
        if (list.size() > 1)
            list += ',';
        list += '"' + SqliteStatement::uuidText(id).toLatin1() + '"';
    }
    list += ']';
    return QString::fromLatin1(list);
}

// The notes a search lists (all but the trashed), newest change first, then
// in storing order, each with whether it holds the folded query when one is
// given. The list index keeps them in four runs by the archived and pinned
// flags, each already in that order: the runs are merged as they are read,
// so the first notes come without reading or sorting the rest, and a
// note's text is read only when the walk reaches it.
class SearchOrderWalk
{
public:
    explicit SearchOrderWalk(SqliteConnection &db, const QString &folded = QString())
        : m_tests(!folded.isEmpty())
    {
        const QString match = m_tests
            ? QStringLiteral(", EXISTS (SELECT 1 FROM NoteSearch s WHERE s.noteID = n.id AND %1)")
                  .arg(NoteFetchRequest::searchTextMatch())
            : QString();
        const QString sql = QStringLiteral(
            "SELECT n.modifiedAt, n.seq, n.id%1 FROM NoteRow n INDEXED BY NoteRow_list"
            " WHERE n.isTrashed = 0 AND n.isArchived = ?2 AND n.isPinned = ?3"
            " ORDER BY n.isPinned DESC, n.modifiedAt DESC, n.seq")
                                .arg(match);
        for (const bool archived : {false, true}) {
            for (const bool pinned : {true, false}) {
                SqliteStatement run = db.prepare(sql);
                if (m_tests)
                    run.bind(1, folded);
                run.bind(2, archived).bind(3, pinned);
                m_runs.push_back({std::move(run), false});
                advance(m_runs.back());
            }
        }
    }

    // The next note, false once every note was read; `matches` is left
    // alone when no query is tested.
    bool next(QUuid &id, bool &matches)
    {
        Run *first = nullptr;
        for (Run &run : m_runs) {
            if (run.live && (!first || comesFirst(run, *first)))
                first = &run;
        }
        if (!first)
            return false;
        id = first->statement.columnUuid(2);
        if (m_tests)
            matches = first->statement.columnBool(3);
        advance(*first);
        return true;
    }

private:
    struct Run
    {
        SqliteStatement statement;
        bool live;
    };

    static void advance(Run &run) { run.live = run.statement.step(); }

    static bool comesFirst(const Run &a, const Run &b)
    {
        const std::int64_t aTime = a.statement.columnInt64(0);
        const std::int64_t bTime = b.statement.columnInt64(0);
        return aTime != bTime ? aTime > bTime
                              : a.statement.columnInt64(1) < b.statement.columnInt64(1);
    }

    const bool m_tests;
    std::vector<Run> m_runs;
};

// The ids of a search's notes, newest change first, then in storing order
// (the request's order). The matches are gathered first: the scan then
// reads the folded texts in their stored order. Their order comes from the
// narrow rows: a few matches are looked up one by one and sorted, but a
// broad query (one or two letters match nearly every note) walks the live
// rows in the list's order and keeps the matched ones, since looking a note
// up by its text id costs about three times as much as reading it in a
// scan, and sorting them cost more than the walk.
QList<QUuid> searchedIDs(SqliteConnection &db, const NoteFetchRequest &request)
{
    SqliteStatement stored = db.prepare(QStringLiteral("SELECT max(rowid) FROM NoteRow"));
    const std::int64_t notes = stored.step() ? stored.columnInt64(0) : 0;
    QList<QUuid> matched;
    if (NoteFetchRequest::searchReadsEveryNote(request.arguments.value(0)))
        matched.reserve(qsizetype(notes));
    {
        SqliteStatement matches = db.prepare(request.noteSet);
        for (int i = 0; i < request.arguments.size(); ++i)
            matches.bind(i + 1, request.arguments[i]);
        while (matches.step())
            matched.append(matches.columnUuid(0));
    }
    if (matched.isEmpty())
        return {};

    QList<QUuid> result;
    if (3 * std::int64_t(matched.size()) >= notes) {
        NoteIDSet kept(size_t(matched.size()));
        for (const QUuid &id : std::as_const(matched))
            kept.insert(id);
        result.reserve(matched.size());
        SearchOrderWalk walk(db);
        QUuid id;
        bool unused = false;
        while (walk.next(id, unused)) {
            if (kept.contains(id))
                result.append(id);
        }
        return result;
    }

    SqliteStatement statement =
        db.prepare(QStringLiteral("SELECT n.modifiedAt, n.rowid, n.id FROM NoteRow n"
                                  " INDEXED BY NoteRow_state"
                                  " WHERE n.id IN (SELECT value FROM json_each(?1)) AND %1")
                       .arg(request.predicate));
    statement.bind(1, jsonIDList(matched));
    struct Hit
    {
        std::int64_t modifiedAt;
        std::int64_t storingOrder;
        QUuid id;
    };
    std::vector<Hit> hits;
    hits.reserve(size_t(matched.size()));
    while (statement.step())
        hits.push_back({statement.columnInt64(0), statement.columnInt64(1), statement.columnUuid(2)});
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        return a.modifiedAt != b.modifiedAt ? a.modifiedAt > b.modifiedAt
                                            : a.storingOrder < b.storingOrder;
    });
    result.reserve(qsizetype(hits.size()));
    for (const Hit &hit : hits)
        result.append(hit.id);
    return result;
}

} // namespace

NoteRowRepository::NoteRowRepository(SqliteConnection &context)
    : m_context(context)
{
}

QList<QUuid> NoteRowRepository::fetchIDs(const SidebarFilter &filter, SortOption sort)
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    QList<QUuid> result = orderedIDs(
        m_context, NoteFetchRequest::forFilter(filter, sort, QStringLiteral("n.hasBookmark")),
        sort);
    transaction.commit();
    return result;
}

QList<QUuid> NoteRowRepository::searchIDs(const QString &query)
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    QList<QUuid> result = searchedIDs(m_context, NoteFetchRequest::forSearch(query));
    transaction.commit();
    return result;
}

SearchHead NoteRowRepository::searchHead(const QString &query, int wanted, int readAtMost)
{
    const QString folded = SearchFolding::fold(query);
    if (folded.isEmpty())
        return {{}, true};
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    SearchOrderWalk walk(m_context, folded);
    SearchHead head;
    QUuid id;
    bool matches = false;
    int read = 0;
    while (head.ids.size() < wanted && read < readAtMost) {
        if (!walk.next(id, matches)) {
            head.whole = true;
            break;
        }
        ++read;
        if (matches)
            head.ids.append(id);
    }
    transaction.commit();
    return head;
}

QList<NoteRow> NoteRowRepository::fetchRows(const QList<QUuid> &noteIDs)
{
    if (noteIDs.isEmpty())
        return {};
    QHash<QUuid, qsizetype> position;
    QList<QUuid> distinct;
    for (const QUuid &id : noteIDs) {
        if (position.contains(id))
            continue;
        position.insert(id, position.size());
        distinct.append(id);
    }

    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    SqliteStatement statement = m_context.prepare(
        QStringLiteral("SELECT %1 FROM NoteRow n WHERE n.id IN (SELECT value FROM json_each(?1))")
            .arg(QLatin1String(rowColumns)));
    statement.bind(1, jsonIDList(distinct));
    QList<std::optional<NoteRow>> placed(position.size());
    while (statement.step()) {
        NoteRow row = rowFrom(statement);
        placed[position.value(row.id)] = std::move(row);
    }
    transaction.commit();

    QList<NoteRow> rows;
    rows.reserve(placed.size());
    for (std::optional<NoteRow> &row : placed) {
        if (row)
            rows.append(std::move(*row));
    }
    return rows;
}

std::optional<NoteRow> NoteRowRepository::fetchRow(const QUuid &id)
{
    const QList<NoteRow> rows = fetchRows({id});
    return rows.isEmpty() ? std::nullopt : std::optional<NoteRow>(rows.first());
}

NoteCounts NoteRowRepository::counts()
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    // One small group per combination of the three flags, summed here.
    SqliteStatement statement = m_context.prepare(QStringLiteral(
        "SELECT isTrashed, isArchived, hasBookmark, count(*) FROM NoteRow INDEXED BY NoteRow_flags"
        " GROUP BY isTrashed, isArchived, hasBookmark"));
    NoteCounts counts;
    while (statement.step()) {
        const bool trashed = statement.columnBool(0);
        const bool archived = statement.columnBool(1);
        const bool bookmark = statement.columnBool(2);
        const std::int64_t n = statement.columnInt64(3);
        if (trashed) {
            counts.trash += n;
        } else if (archived) {
            counts.archived += n;
        } else {
            counts.allNotes += n;
            if (bookmark)
                counts.localFiles += n;
        }
    }
    transaction.commit();
    return counts;
}

QStringList NoteRowRepository::liveTagPaths()
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    SqliteStatement statement = m_context.prepare(
        QStringLiteral("SELECT t.fullPath FROM TagEntity t WHERE EXISTS (SELECT 1 FROM NoteTags l"
                       " JOIN NoteRow n ON n.id = l.noteID WHERE l.tagID = t.id AND n.isTrashed = 0"
                       " AND n.isArchived = 0)"));
    QStringList paths;
    while (statement.step())
        paths.append(statement.columnText(0));
    transaction.commit();
    return paths;
}

QList<QUuid> NoteRowRepository::folderIDs(const QUuid &noteID)
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    SqliteStatement statement =
        m_context.prepare(QStringLiteral("SELECT folderID FROM NoteFolders WHERE noteID = ?1"));
    statement.bind(1, noteID);
    QList<QUuid> ids;
    while (statement.step())
        ids.append(statement.columnUuid(0));
    transaction.commit();
    return ids;
}
