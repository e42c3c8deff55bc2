#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

class SqliteConnection;
class SqliteStatement;

// One row of the FolderEntity table. Deleting a folder deletes its subtree
// and only unlinks its notes.
struct FolderEntity
{
    QUuid id;
    QString name;
    std::int32_t sortOrder = 0;
    std::optional<QUuid> parentID;

    static QString columns(const QString &table = QStringLiteral("FolderEntity"));
    static FolderEntity fromRow(const SqliteStatement &row, int firstColumn = 0);

    static std::optional<FolderEntity> fetch(SqliteConnection &db, const QUuid &id);
    void insert(SqliteConnection &db) const;
};
