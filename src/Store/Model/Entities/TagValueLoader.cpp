#include "Store/Model/Entities/TagValueLoader.h"

#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Text/StringOrder.h"

#include <QSet>

#include <algorithm>
#include <vector>

TagValueLoader::TagValueLoader(SqliteConnection &db, const QList<QUuid> &tagIDs)
{
    if (tagIDs.isEmpty())
        return;
    QStringList ids;
    ids.reserve(tagIDs.size());
    for (const QUuid &id : tagIDs)
        ids.append(QLatin1Char('"') + SqliteStatement::uuidText(id) + QLatin1Char('"'));
    // UNION (not UNION ALL) visits each tag once, even in a damaged store
    // whose parent links run in a circle.
    SqliteStatement statement = db.prepare(
        QStringLiteral("WITH RECURSIVE subtree(id) AS (SELECT value FROM json_each(?1)"
                       " UNION SELECT t.id FROM TagEntity t JOIN subtree s ON t.parentID = s.id)"
                       " SELECT %1 FROM subtree JOIN TagEntity ON TagEntity.id = subtree.id")
            .arg(TagEntity::columns()));
    statement.bind(1, QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']'));
    while (statement.step()) {
        const TagEntity tag = TagEntity::fromRow(statement);
        if (tag.parentID)
            m_children[*tag.parentID].append(tag.id);
        m_rows.insert(tag.id, tag);
    }
}

Tag TagValueLoader::value(const QUuid &id)
{
    const auto done = m_values.constFind(id);
    if (done != m_values.cend())
        return *done;

    // Depth first without recursion (a chain of nested tags may be long); a
    // node's value is built once all its children's are. A child met again
    // while its own subtree is being built (a circle) is left out.
    struct Pending
    {
        QUuid id;
        qsizetype next = 0;
    };
    const QList<QUuid> none;
    const auto childrenOf = [&](const QUuid &parent) -> const QList<QUuid> & {
        const auto found = m_children.constFind(parent);
        return found == m_children.cend() ? none : *found;
    };
    std::vector<Pending> pending{{id}};
    QSet<QUuid> building{id};
    while (!pending.empty()) {
        Pending &top = pending.back();
        const QList<QUuid> &children = childrenOf(top.id);
        if (top.next < children.size()) {
            const QUuid &child = children.at(top.next++);
            if (!m_values.contains(child) && !building.contains(child)) {
                building.insert(child);
                pending.push_back({child});
            }
            continue;
        }
        QList<Tag> values;
        values.reserve(children.size());
        for (const QUuid &child : children) {
            const auto built = m_values.constFind(child);
            if (built != m_values.cend())
                values.append(*built);
        }
        std::stable_sort(values.begin(), values.end(), [](const Tag &a, const Tag &b) {
            return StringOrder::less(a.name, b.name);
        });
        const TagEntity row = m_rows.value(top.id);
        m_values.insert(top.id, Tag(top.id, row.name, row.fullPath, std::move(values)));
        building.remove(top.id);
        pending.pop_back();
    }
    return m_values.value(id);
}
