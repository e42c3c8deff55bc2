/*
 * Reads and writes FolderEntity rows, with columns() listing the four columns in the order
 * fromRow() reads them from its first index.
 */
#include "Store/Model/Entities/FolderEntity.h"

#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"

QString FolderEntity::columns(const QString &table)
{
    return QStringLiteral("%1.id, %1.name, %1.sortOrder, %1.parentID").arg(table);
}

FolderEntity FolderEntity::fromRow(const SqliteStatement &row, int c)
{
    FolderEntity folder;
    folder.id = row.columnUuid(c);
    folder.name = row.columnText(c + 1);
    // The stored integer is narrowed to 32 bits by a plain cast.
    folder.sortOrder = std::int32_t(row.columnInt64(c + 2));
    // A NULL parent leaves parentID absent.
    if (!row.isNull(c + 3))
        folder.parentID = row.columnUuid(c + 3);
    return folder;
}

std::optional<FolderEntity> FolderEntity::fetch(SqliteConnection &db, const QUuid &id)
{
    SqliteStatement statement = db.prepare(
        QStringLiteral("SELECT %1 FROM FolderEntity WHERE id = ?1 LIMIT 1").arg(columns()));
    statement.bind(1, id);
    // An unknown id yields no folder.
    if (!statement.step())
        return std::nullopt;
    return fromRow(statement);
}

void FolderEntity::insert(SqliteConnection &db) const
{
    // Parameters ?1 to ?4 follow the column order.
    db
        .prepare(QStringLiteral(
            "INSERT INTO FolderEntity (id, name, sortOrder, parentID) VALUES (?1, ?2, ?3, ?4)"))
        .bind(1, id)
        .bind(2, name)
        .bind(3, int(sortOrder))
        .bind(4, parentID)
        .run();
}
