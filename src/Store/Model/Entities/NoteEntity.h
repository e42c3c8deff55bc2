#pragma once

#include "Store/Model/Tag.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

class SqliteConnection;
class SqliteStatement;
struct Note;

// One row of the NoteEntity table: the stored form of a note. Its links to
// tags and folders live in join tables and are read and replaced as whole
// sets through the functions below; its attachments point at it.
struct NoteEntity
{
    QUuid id;
    QString title;
    QString content;
    QDateTime createdAt;
    QDateTime modifiedAt;
    bool isPinned = false;
    bool isArchived = false;
    bool isTrashed = false;
    std::optional<QDateTime> trashedAt;
    std::int32_t wordCount = 0;
    std::int16_t syncStatus = 1;
    std::int32_t sortOrder = 0;
    std::optional<QString> ckRecordID;
    std::optional<QString> ckChangeTag;
    std::optional<QString> sourceFilePath;
    std::optional<QByteArray> bookmarkData;

    // The column list that fromRow() reads, qualified by `table` (an alias
    // of NoteEntity in the query), starting at the given result column.
    static QString columns(const QString &table = QStringLiteral("NoteEntity"));
    static NoteEntity fromRow(const SqliteStatement &row, int firstColumn = 0);

    // The note with this id, or none.
    static std::optional<NoteEntity> fetch(SqliteConnection &db, const QUuid &id);

    // Inserts this row as a new note (the id must be new) / writes every
    // attribute of this row back to the note with its id.
    void insert(SqliteConnection &db) const;
    void save(SqliteConnection &db) const;
    // Deletes the note; its attachments go with it, its tags and folders stay.
    static void remove(SqliteConnection &db, const QUuid &id);

    // Copies a record's editable fields into this row: title, content,
    // modification date, the three flags, trash date, word count, sync
    // status, source path and bookmark (absent values clear the column).
    // Identity, creation date, tags and folders are never taken from a
    // record. A word count beyond the 32-bit column is stored as its
    // largest value.
    void update(const Note &note);
    // The record of this row with its already loaded links. A stored sync
    // code other than 0, 1 or 2 reads as pending.
    Note toNote(QList<Tag> tags = {}, QList<QUuid> folderIDs = {}) &&;

    // Relationship sets, always replaced whole.
    static QList<QUuid> tagIDs(SqliteConnection &db, const QUuid &noteID);
    static void setTagIDs(SqliteConnection &db, const QUuid &noteID, const QList<QUuid> &tagIDs);
    static QList<QUuid> folderIDs(SqliteConnection &db, const QUuid &noteID);
    static void setFolderIDs(SqliteConnection &db, const QUuid &noteID,
                             const QList<QUuid> &folderIDs);
};
