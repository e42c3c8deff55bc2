/*
 * Reads and writes AttachmentEntity rows: columns() names the seven columns in the order fromRow()
 * reads them, and fetch() and insert() use that same order.
 */
#include "Store/Model/Entities/AttachmentEntity.h"

#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"

QString AttachmentEntity::columns(const QString &table)
{
    return QStringLiteral(
               "%1.id, %1.filename, %1.mimeType, %1.data, %1.thumbnailData, %1.ckRecordID, %1.noteID")
        .arg(table);
}

// Reads columns c to c+6, so a joined query can place these columns after others and pass their
// first index.
AttachmentEntity AttachmentEntity::fromRow(const SqliteStatement &row, int c)
{
    AttachmentEntity attachment;
    attachment.id = row.columnUuid(c);
    attachment.filename = row.columnText(c + 1);
    attachment.mimeType = row.columnText(c + 2);
    attachment.data = row.columnBlob(c + 3);
    attachment.thumbnailData = row.columnOptionalBlob(c + 4);
    attachment.ckRecordID = row.columnOptionalText(c + 5);
    // A NULL noteID leaves the field absent rather than a null UUID.
    if (!row.isNull(c + 6))
        attachment.noteID = row.columnUuid(c + 6);
    return attachment;
}

std::optional<AttachmentEntity> AttachmentEntity::fetch(SqliteConnection &db, const QUuid &id)
{
    SqliteStatement statement = db.prepare(
        QStringLiteral("SELECT %1 FROM AttachmentEntity WHERE id = ?1 LIMIT 1").arg(columns()));
    statement.bind(1, id);
    // No row means no attachment with that id.
    if (!statement.step())
        return std::nullopt;
    return fromRow(statement);
}

void AttachmentEntity::insert(SqliteConnection &db) const
{
    // Parameters ?1 to ?7 follow the column list, which matches the field order of columns().
    db.prepare(QStringLiteral(
                   "INSERT INTO AttachmentEntity (id, filename, mimeType, data, thumbnailData, "
                   "ckRecordID, noteID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"))
        .bind(1, id)
        .bind(2, filename)
        .bind(3, mimeType)
        .bind(4, data)
        .bind(5, thumbnailData)
        .bind(6, ckRecordID)
        .bind(7, noteID)
        .run();
}
