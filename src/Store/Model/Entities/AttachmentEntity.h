#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

class SqliteConnection;
class SqliteStatement;

// One row of the AttachmentEntity table: an image stored with a note. It
// is deleted with its note.
struct AttachmentEntity
{
    QUuid id;
    QString filename;
    QString mimeType;
    QByteArray data;
    std::optional<QByteArray> thumbnailData;
    std::optional<QString> ckRecordID;
    std::optional<QUuid> noteID;

    static QString columns(const QString &table = QStringLiteral("AttachmentEntity"));
    static AttachmentEntity fromRow(const SqliteStatement &row, int firstColumn = 0);

    static std::optional<AttachmentEntity> fetch(SqliteConnection &db, const QUuid &id);
    void insert(SqliteConnection &db) const;
};
