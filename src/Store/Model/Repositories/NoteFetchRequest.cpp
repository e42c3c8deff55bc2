#include "Store/Model/Repositories/NoteFetchRequest.h"

#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagValueLoader.h"
#include "Store/Model/Note.h"
#include "Store/Sqlite/SearchFolding.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace {

const QString live = QStringLiteral("n.isTrashed = 0 AND n.isArchived = 0");

QString sortKey(SortOption sort)
{
    switch (sort) {
    case SortOption::modifiedDate:
        return QStringLiteral("n.modifiedAt DESC");
    case SortOption::createdDate:
        return QStringLiteral("n.createdAt DESC");
    case SortOption::title:
        return QStringLiteral("n.title ASC");
    case SortOption::wordCount:
        break;
    }
    return QStringLiteral("n.wordCount DESC");
}

void bindArguments(SqliteStatement &statement, const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i)
        statement.bind(i + 1, arguments[i]);
}

// Which notes the second pass reads: the result's row ids, as a range when
// the result fills at least half of it (reading and skipping the others is
// cheaper than looking each one up), else as a list. Either way the
// request's condition is not evaluated again, which for a search would be
// costly.
class RowSelection
{
public:
    void add(std::int64_t rowID)
    {
        m_position.insert(rowID, m_position.size());
        m_first = std::min(m_first, rowID);
        m_last = std::max(m_last, rowID);
        if (!m_list.isEmpty())
            m_list += ',';
        m_list += QByteArray::number(rowID);
    }

    qsizetype size() const { return m_position.size(); }
    // Where the note of a row goes in the result, or -1 for a row outside it.
    qsizetype position(std::int64_t rowID) const { return m_position.value(rowID, -1); }

    // A condition on the row id of the alias `n`, with its arguments bound to
    // the statement made from `sql`, in which %1 stands for the condition.
    SqliteStatement select(SqliteConnection &db, const QString &sql) const
    {
        const bool dense = (m_last - m_first + 1) <= 2 * std::int64_t(m_position.size());
        SqliteStatement statement = db.prepare(
            sql.arg(dense ? QStringLiteral("n.rowid BETWEEN ?1 AND ?2")
                          : QStringLiteral("n.rowid IN (SELECT value FROM json_each(?1))")));
        if (dense)
            statement.bind(1, m_first).bind(2, m_last);
        else
            statement.bind(1, QString::fromLatin1('[' + m_list + ']'));
        return statement;
    }

private:
    QHash<std::int64_t, qsizetype> m_position;
    std::int64_t m_first = std::numeric_limits<std::int64_t>::max();
    std::int64_t m_last = std::numeric_limits<std::int64_t>::min();
    QByteArray m_list;
};

// Three characters make a trigram: from there the index answers for the
// notes it holds.
bool indexAnswers(const QString &folded)
{
    return folded.toUcs4().size() >= 3;
}

} // namespace

NoteFetchRequest NoteFetchRequest::forFilter(const SidebarFilter &filter, SortOption sort,
                                             const QString &tracksFile)
{
    NoteFetchRequest request;
    request.order =
        QStringLiteral("n.isPinned DESC, ") + sortKey(sort) + QStringLiteral(", n.rowid");
    switch (filter.kind()) {
    case SidebarFilter::Kind::allNotes:
        request.predicate = live;
        break;
    case SidebarFilter::Kind::localFiles:
        request.predicate = live + QStringLiteral(" AND ") + tracksFile;
        break;
    case SidebarFilter::Kind::archived:
        request.predicate = QStringLiteral("n.isArchived = 1 AND n.isTrashed = 0");
        break;
    case SidebarFilter::Kind::trash:
        request.predicate = QStringLiteral("n.isTrashed = 1");
        break;
    case SidebarFilter::Kind::tag:
        // "/" is followed by "0" in code point order: the range holds
        // exactly the paths that begin with the tag's path and a slash.
        request.predicate = live;
        request.noteSet = QStringLiteral(
            "SELECT l.noteID FROM NoteTags l JOIN TagEntity t ON t.id = l.tagID"
            " WHERE t.fullPath = ?1 OR (t.fullPath >= ?1 || '/' AND t.fullPath < ?1 || '0')");
        request.arguments = {filter.tagValue()->fullPath};
        break;
    case SidebarFilter::Kind::folder:
        request.predicate = live;
        request.noteSet =
            QStringLiteral("SELECT l.noteID FROM NoteFolders l WHERE l.folderID = ?1");
        request.arguments = {SqliteStatement::uuidText(filter.folderValue()->id)};
        break;
    case SidebarFilter::Kind::unfiled:
        request.predicate = live;
        request.noteSet = QStringLiteral("SELECT l.noteID FROM NoteFolders l");
        request.keepsNoteSet = false;
        break;
    }
    return request;
}

NoteFetchRequest NoteFetchRequest::forSearch(const QString &query)
{
    NoteFetchRequest request;
    const QString folded = SearchFolding::fold(query);
    request.arguments = {folded};
    // The index answers for the notes it holds (a phrase of trigrams at
    // consecutive positions is the query itself, so its matches are exactly
    // the notes containing it) and the few notes too long to be indexed are
    // read. Shorter queries read every note's folded text.
    request.predicate = QStringLiteral("n.isTrashed = 0");
    if (indexAnswers(folded)) {
        QString phrase = folded;
        phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        request.arguments.append(QLatin1Char('"') + phrase + QLatin1Char('"'));
        request.noteSet = QStringLiteral(
            "SELECT s.noteID FROM NoteSearchIndex JOIN NoteSearch s INDEXED BY NoteSearch_note"
            " ON s.docID = NoteSearchIndex.rowid WHERE NoteSearchIndex MATCH ?2"
            " UNION ALL SELECT s.noteID FROM NoteSearch s WHERE s.indexed = 0 AND ") +
            searchTextMatch();
    } else {
        request.noteSet =
            QStringLiteral("SELECT s.noteID FROM NoteSearch s WHERE ?1 <> '' AND ") +
            searchTextMatch();
    }
    request.order = QStringLiteral("n.modifiedAt DESC, n.rowid");
    return request;
}

bool NoteFetchRequest::searchReadsEveryNote(const QString &query)
{
    const QString folded = SearchFolding::fold(query);
    return !folded.isEmpty() && !indexAnswers(folded);
}

QString NoteFetchRequest::searchTextMatch()
{
    // The title first: when it holds the query, the content is never read.
    return QStringLiteral("(qf_contains(s.title, ?1) OR qf_contains(s.content, ?1))");
}

QString NoteFetchRequest::condition() const
{
    if (noteSet.isEmpty())
        return predicate;
    // A set's note ids are never null, so NOT IN means "not in the set".
    return QStringLiteral("%1 AND n.id %2 (%3)")
        .arg(predicate, keepsNoteSet ? QStringLiteral("IN") : QStringLiteral("NOT IN"), noteSet);
}

QString NoteFetchRequest::sql(const QString &columns, const QString &table) const
{
    QString text = QStringLiteral("SELECT %1 FROM %2 n WHERE %3").arg(columns, table, condition());
    if (!order.isEmpty())
        text += QStringLiteral(" ORDER BY ") + order;
    if (limit > 0)
        text += QStringLiteral(" LIMIT %1").arg(limit);
    return text;
}

QList<Note> NoteFetchRequest::fetch(SqliteConnection &db) const
{
    // First the order: only the row ids are sorted, so SQLite's sorter never
    // copies whole notes (their text), and the values are built afterwards
    // without the sorter freeing a copy of each note in between (for a long
    // list that made the allocator, not SQLite, the main cost).
    // Both passes must see the same store.
    SqliteTransaction transaction(db, SqliteTransaction::Kind::read);
    SqliteStatement order = db.prepare(sql(QStringLiteral("n.rowid")));
    bindArguments(order, arguments);
    RowSelection selection;
    while (order.step())
        selection.add(order.columnInt64(0));
    if (selection.size() == 0)
        return {};

    // Then the rows, each put in its place; rows outside the result are
    // skipped before any other column is read.
    QList<Note> notes(selection.size());
    SqliteStatement rows =
        selection.select(db,
                         QStringLiteral("SELECT n.rowid, %1 FROM NoteEntity n WHERE %2")
                             .arg(NoteEntity::columns(QStringLiteral("n"))));
    while (rows.step()) {
        const qsizetype slot = selection.position(rows.columnInt64(0));
        if (slot >= 0)
            notes[slot] = NoteEntity::fromRow(rows, 1).toNote();
    }

    // Their links, a note's in the order of the linked ids (as a single
    // note's come).
    const QString linkSql =
        QStringLiteral("SELECT n.rowid, l.%1 FROM NoteEntity n JOIN %2 l ON l.noteID = n.id"
                       " WHERE %3 ORDER BY n.rowid, l.%1");
    SqliteStatement tagLinks = selection.select(
        db, linkSql.arg(QStringLiteral("tagID"), QStringLiteral("NoteTags"), QStringLiteral("%1")));
    QList<std::pair<qsizetype, QUuid>> links;
    QSet<QUuid> linkedTags;
    while (tagLinks.step()) {
        const qsizetype slot = selection.position(tagLinks.columnInt64(0));
        if (slot < 0)
            continue;
        links.append({slot, tagLinks.columnUuid(1)});
        linkedTags.insert(links.last().second);
    }
    if (!links.isEmpty()) {
        TagValueLoader tagValues(db, linkedTags.values());
        for (const auto &[slot, tagID] : std::as_const(links))
            notes[slot].tags.append(tagValues.value(tagID));
    }
    SqliteStatement folderLinks =
        selection.select(db,
                         linkSql.arg(QStringLiteral("folderID"), QStringLiteral("NoteFolders"),
                                     QStringLiteral("%1")));
    while (folderLinks.step()) {
        const qsizetype slot = selection.position(folderLinks.columnInt64(0));
        if (slot >= 0)
            notes[slot].folderIDs.append(folderLinks.columnUuid(1));
    }
    transaction.commit();
    return notes;
}

int NoteFetchRequest::count(SqliteConnection &db) const
{
    SqliteStatement statement =
        db.prepare(QStringLiteral("SELECT count(*) FROM NoteEntity n WHERE %1").arg(condition()));
    bindArguments(statement, arguments);
    return statement.step() ? statement.columnInt(0) : 0;
}
