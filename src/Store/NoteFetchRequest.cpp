/*
 * Turns a sidebar filter and sort option, or a search query, into a condition, an order and bound
 * arguments over NoteEntity, then runs them. fetch reads the matching rows into notes, then
 * gathers their tag and folder links in two queries over one list of their ids, and fills each
 * note's tags with whole subtrees built once per tag. count reuses the condition and arguments
 * without order or limit. Arguments bind as ?1, ?2 in list order, so each condition's placeholders
 * must match its argument list.
 */
#include "Store/NoteFetchRequest.h"

#include "Store/Note.h"
#include "Store/NoteEntity.h"
#include "Store/SearchFolding.h"
#include "Store/SqliteConnection.h"
#include "Store/SqliteStatement.h"
#include "Store/StringOrder.h"
#include "Store/TagEntity.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

// Notes neither trashed nor archived; five of the seven filters start from this condition.
const QString live = QStringLiteral("n.isTrashed = 0 AND n.isArchived = 0");

// The key after the pinned flag; only the title ascends, and word count or any other value reaches
// the last return.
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
    // SQLite parameters count from 1, so argument i binds to ?(i + 1).
    for (int i = 0; i < arguments.size(); ++i)
        statement.bind(i + 1, arguments[i]);
}

// Turns stored tag rows into values, each with its subtree, converting every
// tag once however many notes carry it.
class TagValues
{
public:
    // Reads every tag row once and groups child ids under their parent's id; a tag without a
    // parent gets no entry in m_children.
    explicit TagValues(SqliteConnection &db)
    {
        SqliteStatement statement = db.prepare(QStringLiteral("SELECT %1 FROM TagEntity").arg(TagEntity::columns()));
        while (statement.step()) {
            const TagEntity tag = TagEntity::fromRow(statement);
            if (tag.parentID)
                m_children[*tag.parentID].append(tag.id);
            m_rows.insert(tag.id, tag);
        }
    }

    // Memoised: the first request for a tag builds its subtree recursively and caches it, so later
    // notes carrying that tag reuse it. Children are ordered by name with StringOrder; the stable
    // sort keeps equal names in row order. An id with no row gets a default-constructed TagEntity.
    Tag value(const QUuid &id)
    {
        const auto done = m_values.constFind(id);
        if (done != m_values.cend())
            return *done;
        const TagEntity row = m_rows.value(id);
        QList<Tag> children;
        for (const QUuid &child : m_children.value(id))
            children.append(value(child));
        std::stable_sort(children.begin(), children.end(),
                         [](const Tag &a, const Tag &b) { return StringOrder::less(a.name, b.name); });
        const Tag tag(row.id, row.name, row.fullPath, std::move(children));
        m_values.insert(id, tag);
        return tag;
    }

private:
    QHash<QUuid, TagEntity> m_rows;
    QHash<QUuid, QList<QUuid>> m_children;
    QHash<QUuid, Tag> m_values;
};

// The (note, linked id) pairs of the given notes. The ids travel as one
// bound JSON array, so the request's condition is not evaluated again.
QHash<QUuid, QList<QUuid>> links(SqliteConnection &db, const QByteArray &noteIDs, const QString &table,
                                 const QString &column)
{
    // The table and column names are pasted into the text while the ids are bound; json_each turns
    // the array into one row per id.
    SqliteStatement statement = db.prepare(
        QStringLiteral("SELECT l.noteID, l.%1 FROM %2 l WHERE l.noteID IN (SELECT value FROM json_each(?1))")
            .arg(column, table));
    statement.bind(1, QString::fromLatin1(noteIDs));
    QHash<QUuid, QList<QUuid>> result;
    // A note with no links gets no key, and value() on it then returns an empty list.
    while (statement.step())
        result[statement.columnUuid(0)].append(statement.columnUuid(1));
    return result;
}

} // namespace

NoteFetchRequest NoteFetchRequest::forFilter(const SidebarFilter &filter, SortOption sort)
{
    NoteFetchRequest request;
    // The rowid comes last so that ties under the option's key come out in one fixed order.
    request.order = QStringLiteral("n.isPinned DESC, ") + sortKey(sort) + QStringLiteral(", n.rowid");
    switch (filter.kind()) {
    case SidebarFilter::Kind::allNotes:
        request.predicate = live;
        break;
    case SidebarFilter::Kind::localFiles:
        request.predicate = live + QStringLiteral(" AND n.bookmarkData IS NOT NULL");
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
        request.predicate = live
            + QStringLiteral(" AND EXISTS (SELECT 1 FROM NoteTags l JOIN TagEntity t ON t.id = l.tagID"
                             " WHERE l.noteID = n.id AND (t.fullPath = ?1"
                             " OR (t.fullPath >= ?1 || '/' AND t.fullPath < ?1 || '0')))");
        // Binds the full path, so "work" matches tags "work" and "work/alpha" but not "workshop":
        // its "s" sorts after "0", leaving it outside the range.
        request.arguments = { filter.tagValue()->fullPath };
        break;
    case SidebarFilter::Kind::folder:
        request.predicate = live
            + QStringLiteral(" AND EXISTS (SELECT 1 FROM NoteFolders l WHERE l.noteID = n.id AND l.folderID = ?1)");
        // Bound in the same text form used for ids in the link queries below.
        request.arguments = { SqliteStatement::uuidText(filter.folderValue()->id) };
        break;
    case SidebarFilter::Kind::unfiled:
        request.predicate = live + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM NoteFolders l WHERE l.noteID = n.id)");
        break;
    }
    return request;
}

NoteFetchRequest NoteFetchRequest::forSearch(const QString &query)
{
    NoteFetchRequest request;
    // Archived notes are included and pinning is ignored; an empty folded query matches nothing
    // through ?1 <> ''.
    request.predicate = QStringLiteral("n.isTrashed = 0 AND n.id IN (SELECT s.noteID FROM NoteSearch s"
                                       " WHERE ?1 <> '' AND (qf_contains(s.title, ?1) OR qf_contains(s.content, ?1)))");
    request.arguments = { SearchFolding::fold(query) };
    request.order = QStringLiteral("n.modifiedAt DESC, n.rowid");
    return request;
}

QString NoteFetchRequest::sql(const QString &columns) const
{
    // The predicate is pasted as SQL text; values have to come through arguments.
    QString text = QStringLiteral("SELECT %1 FROM NoteEntity n WHERE %2").arg(columns, predicate);
    if (!order.isEmpty())
        text += QStringLiteral(" ORDER BY ") + order;
    // A limit of zero or less adds no LIMIT clause.
    if (limit > 0)
        text += QStringLiteral(" LIMIT %1").arg(limit);
    return text;
}

QList<Note> NoteFetchRequest::fetch(SqliteConnection &db) const
{
    SqliteStatement statement = db.prepare(sql(NoteEntity::columns(QStringLiteral("n"))));
    bindArguments(statement, arguments);
    QList<Note> notes;
    // Collects the fetched ids as a JSON array such as ["a","b"]; a comma precedes each id once
    // the array holds more than its opening bracket.
    QByteArray noteIDs = "[";
    while (statement.step()) {
        // Tags and folders start empty and are filled in below.
        notes.append(Note::fromEntity(NoteEntity::fromRow(statement), {}, {}));
        if (noteIDs.size() > 1)
            noteIDs += ',';
        noteIDs += '"' + SqliteStatement::uuidText(notes.last().id).toLatin1() + '"';
    }
    noteIDs += ']';
    // Nothing matched, so the link queries are skipped.
    if (notes.isEmpty())
        return notes;

    const QHash<QUuid, QList<QUuid>> tagLinks = links(db, noteIDs, QStringLiteral("NoteTags"), QStringLiteral("tagID"));
    const QHash<QUuid, QList<QUuid>> folderLinks =
        links(db, noteIDs, QStringLiteral("NoteFolders"), QStringLiteral("folderID"));
    // Tag rows are read only when some fetched note has a tag; the loop dereferences tagValues
    // only for such notes, so it is always set there.
    std::optional<TagValues> tagValues;
    if (!tagLinks.isEmpty())
        tagValues.emplace(db);
    for (Note &note : notes) {
        for (const QUuid &tagID : tagLinks.value(note.id))
            note.tags.append(tagValues->value(tagID));
        note.folderIDs = folderLinks.value(note.id);
    }
    return notes;
}

// Uses the same predicate and arguments but no order or limit, so it counts every match even when
// fetch is limited; no row yields 0.
int NoteFetchRequest::count(SqliteConnection &db) const
{
    SqliteStatement statement =
        db.prepare(QStringLiteral("SELECT count(*) FROM NoteEntity n WHERE %1").arg(predicate));
    bindArguments(statement, arguments);
    return statement.step() ? statement.columnInt(0) : 0;
}
