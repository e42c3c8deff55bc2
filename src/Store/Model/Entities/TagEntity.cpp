/*
 * Maps TagEntity rows to values and back. columns() lists the four columns in the order fromRow()
 * reads them, and fetch() and findOrCreate() select with that list. findOrCreate() first looks the
 * exact path up; when it is missing, it makes sure the parent path exists by recursion, then
 * inserts the tag, all inside one transaction.
 */
#include "Store/Model/Entities/TagEntity.h"

#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"

QString TagEntity::columns(const QString &table)
{
    return QStringLiteral("%1.id, %1.name, %1.fullPath, %1.parentID").arg(table);
}

// Reads four consecutive columns starting at c; a NULL parentID leaves the optional empty.
TagEntity TagEntity::fromRow(const SqliteStatement &row, int c)
{
    TagEntity tag;
    tag.id = row.columnUuid(c);
    tag.name = row.columnText(c + 1);
    tag.fullPath = row.columnText(c + 2);
    if (!row.isNull(c + 3))
        tag.parentID = row.columnUuid(c + 3);
    return tag;
}

std::optional<TagEntity> TagEntity::fetch(SqliteConnection &db, const QUuid &id)
{
    SqliteStatement statement =
        db.prepare(QStringLiteral("SELECT %1 FROM TagEntity WHERE id = ?1 LIMIT 1").arg(columns()));
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return fromRow(statement);
}

void TagEntity::insert(SqliteConnection &db) const
{
    db.prepare(QStringLiteral(
                   "INSERT INTO TagEntity (id, name, fullPath, parentID) VALUES (?1, ?2, ?3, ?4)"))
        .bind(1, id)
        .bind(2, name)
        .bind(3, fullPath)
        .bind(4, parentID)
        .run();
}

TagEntity TagEntity::findOrCreate(SqliteConnection &db, const QString &fullPath)
{
    SqliteStatement lookup = db.prepare(
        QStringLiteral("SELECT %1 FROM TagEntity WHERE fullPath = ?1 LIMIT 1").arg(columns()));
    lookup.bind(1, fullPath);
    if (lookup.step())
        return fromRow(lookup);

    SqliteTransaction transaction(db);
    // Empty segments are dropped, so "a//b/" gives levels a and b. A path of slashes alone gives
    // no levels, and its name falls back to the whole path.
    const QStringList levels = fullPath.split(u'/', Qt::SkipEmptyParts);
    TagEntity tag;
    tag.id = QUuid::createUuid();
    tag.name = levels.isEmpty() ? fullPath : levels.last();
    tag.fullPath = fullPath;
    // The parent row must exist before the child refers to it.
    if (levels.size() >= 2)
        tag.parentID = findOrCreate(db, levels.first(levels.size() - 1).join(u'/')).id;
    tag.insert(db);
    transaction.commit();
    return tag;
}
