#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class SqliteConnection;
class SqliteStatement;

// One row of the TagEntity table. A tag's parent is the tag one level up
// its path; deleting a tag deletes its subtree and only unlinks its notes.
struct TagEntity
{
    QUuid id;
    QString name;
    QString fullPath;
    std::optional<QUuid> parentID;

    static QString columns(const QString &table = QStringLiteral("TagEntity"));
    static TagEntity fromRow(const SqliteStatement &row, int firstColumn = 0);

    static std::optional<TagEntity> fetch(SqliteConnection &db, const QUuid &id);
    void insert(SqliteConnection &db) const;

    // The tag with exactly this full path (case- and accent-sensitive), or a
    // new one inserted with its missing ancestors (a/b/c gets the parent a/b,
    // which gets the parent a). A failed look-up throws SqliteError instead
    // of creating a second tag with the same path. A new tag's ancestors and
    // the tag itself are inserted all or nothing.
    static TagEntity findOrCreate(SqliteConnection &db, const QString &fullPath);
};
