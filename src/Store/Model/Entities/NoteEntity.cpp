/*
 * Maps notes between NoteEntity rows and their records and keeps their tag and folder links. One
 * name list drives the column list, the insert and the update statements, and the binding
 * positions, so fromRow() and bindAttributes() must follow the same order. Tag and folder links
 * are read by noteID and replaced set-wise, deleting and inserting only the differences. update()
 * and toNote() convert between the row and a Note, clamping or defaulting values that do not fit.
 */
#include "Store/Model/Entities/NoteEntity.h"

#include "Store/Model/Note.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"

#include <QSet>

#include <limits>
#include <utility>

namespace {

// Position i here is column c+i in fromRow() and parameter ?(i+1) in insert, save and
// bindAttributes; the id must stay first, since save() skips it.
const char *const attributeNames[] = {
    "id",         "title",       "content",        "createdAt",    "modifiedAt", "isPinned",
    "isArchived", "isTrashed",   "trashedAt",      "wordCount",    "syncStatus", "sortOrder",
    "ckRecordID", "ckChangeTag", "sourceFilePath", "bookmarkData",
};
// Sixteen; insert and save loop up to it.
constexpr int attributeCount = int(std::size(attributeNames));

// Binds attributes 1..16 in the order of attributeNames.
void bindAttributes(SqliteStatement &statement, const NoteEntity &note)
{
    statement.bind(1, note.id)
        .bind(2, note.title)
        .bind(3, note.content)
        .bind(4, note.createdAt)
        .bind(5, note.modifiedAt)
        .bind(6, note.isPinned)
        .bind(7, note.isArchived)
        .bind(8, note.isTrashed)
        .bind(9, note.trashedAt)
        .bind(10, int(note.wordCount))
        .bind(11, int(note.syncStatus))
        .bind(12, int(note.sortOrder))
        .bind(13, note.ckRecordID)
        .bind(14, note.ckChangeTag)
        .bind(15, note.sourceFilePath)
        .bind(16, note.bookmarkData);
}

// Runs sql with noteID at ?1 and collects column 0 of every row, in the order SQLite returns them.
QList<QUuid> linkedIDs(SqliteConnection &db, const QString &sql, const QUuid &noteID)
{
    SqliteStatement statement = db.prepare(sql);
    statement.bind(1, noteID);
    QList<QUuid> ids;
    while (statement.step())
        ids.append(statement.columnUuid(0));
    return ids;
}

// Makes the note's links exactly `ids`, touching only the links that
// change: a save that keeps its tags writes none (each written link also
// updates the note's list row).
void replaceLinks(SqliteConnection &db, const QString &table, const QString &column,
                  const QUuid &noteID, const QList<QUuid> &ids)
{
    // A set, so duplicate ids in the list count once.
    const QSet<QUuid> wanted(ids.cbegin(), ids.cend());
    QSet<QUuid> kept;
    {
        SqliteStatement current =
            db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE noteID = ?1").arg(column, table));
        current.bind(1, noteID);
        QList<QUuid> dropped;
        while (current.step()) {
            const QUuid id = current.columnUuid(0);
            if (wanted.contains(id))
                kept.insert(id);
            else
                dropped.append(id);
        }
        // Ends the read on the table before the deletes change it.
        current.reset();
        SqliteStatement unlink = db.prepare(
            QStringLiteral("DELETE FROM %1 WHERE noteID = ?1 AND %2 = ?2").arg(table, column));
        for (const QUuid &id : std::as_const(dropped)) {
            // Each run is followed by reset so the same statement can be bound again.
            unlink.bind(1, noteID).bind(2, id).run();
            unlink.reset();
        }
    }
    SqliteStatement link = db.prepare(
        QStringLiteral("INSERT OR IGNORE INTO %1 (noteID, %2) VALUES (?1, ?2)").arg(table, column));
    // Walks the caller's list, so new links are written in its order; adding to kept stops a
    // repeated id from being written twice. Example: stored {A, B}, ids [B, C, C]: B kept, A
    // deleted, C inserted once.
    for (const QUuid &id : ids) {
        if (kept.contains(id))
            continue;
        link.bind(1, noteID).bind(2, id).run();
        link.reset();
        kept.insert(id);
    }
}

} // namespace

// For table "n" this gives "n.id, n.title, …, n.bookmarkData".
QString NoteEntity::columns(const QString &table)
{
    QStringList names;
    for (const char *name : attributeNames)
        names.append(table + QLatin1Char('.') + QLatin1String(name));
    return names.join(QStringLiteral(", "));
}

// Offsets c+0 to c+15 follow attributeNames; a query must select columns(alias) starting at result
// column c.
NoteEntity NoteEntity::fromRow(const SqliteStatement &row, int c)
{
    NoteEntity note;
    note.id = row.columnUuid(c + 0);
    note.title = row.columnText(c + 1);
    note.content = row.columnText(c + 2);
    note.createdAt = row.columnDate(c + 3);
    note.modifiedAt = row.columnDate(c + 4);
    note.isPinned = row.columnBool(c + 5);
    note.isArchived = row.columnBool(c + 6);
    note.isTrashed = row.columnBool(c + 7);
    note.trashedAt = row.columnOptionalDate(c + 8);
    note.wordCount = std::int32_t(row.columnInt64(c + 9));
    // Narrowed to 16 bits; codes toNote() does not know are mapped there.
    note.syncStatus = std::int16_t(row.columnInt64(c + 10));
    note.sortOrder = std::int32_t(row.columnInt64(c + 11));
    note.ckRecordID = row.columnOptionalText(c + 12);
    note.ckChangeTag = row.columnOptionalText(c + 13);
    note.sourceFilePath = row.columnOptionalText(c + 14);
    note.bookmarkData = row.columnOptionalBlob(c + 15);
    return note;
}

std::optional<NoteEntity> NoteEntity::fetch(SqliteConnection &db, const QUuid &id)
{
    SqliteStatement statement = db.prepare(
        QStringLiteral("SELECT %1 FROM NoteEntity WHERE id = ?1 LIMIT 1").arg(columns()));
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return fromRow(statement);
}

void NoteEntity::insert(SqliteConnection &db) const
{
    QStringList names;
    QStringList parameters;
    // Builds "INSERT INTO NoteEntity (id, title, …, bookmarkData) VALUES (?1, …, ?16)".
    for (int i = 0; i < attributeCount; ++i) {
        names.append(QLatin1String(attributeNames[i]));
        parameters.append(QStringLiteral("?%1").arg(i + 1));
    }
    SqliteStatement statement = db.prepare(
        QStringLiteral("INSERT INTO NoteEntity (%1) VALUES (%2)")
            .arg(names.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", "))));
    bindAttributes(statement, *this);
    statement.run();
}

void NoteEntity::save(SqliteConnection &db) const
{
    QStringList assignments;
    // Starts at 1 so id is not assigned: "title = ?2, …, bookmarkData = ?16", while ?1 holds id
    // for the WHERE clause.
    for (int i = 1; i < attributeCount; ++i)
        assignments.append(
            QStringLiteral("%1 = ?%2").arg(QLatin1String(attributeNames[i])).arg(i + 1));
    // Writes every attribute of this row, including sortOrder, createdAt and the two ck fields
    // that update() leaves alone.
    SqliteStatement statement = db.prepare(QStringLiteral("UPDATE NoteEntity SET %1 WHERE id = ?1")
                                               .arg(assignments.join(QStringLiteral(", "))));
    bindAttributes(statement, *this);
    statement.run();
}

// Deletes by id only; an unknown id changes nothing.
void NoteEntity::remove(SqliteConnection &db, const QUuid &id)
{
    db.prepare(QStringLiteral("DELETE FROM NoteEntity WHERE id = ?1")).bind(1, id).run();
}

void NoteEntity::update(const Note &note)
{
    title = note.title;
    content = note.content;
    modifiedAt = note.modifiedAt;
    isPinned = note.isPinned;
    isArchived = note.isArchived;
    isTrashed = note.isTrashed;
    trashedAt = note.trashedAt;
    // Clamps the count to the int32 column: 3,000,000,000 is stored as 2,147,483,647, and a count
    // below the minimum as -2,147,483,648.
    constexpr std::int64_t maxCount = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t minCount = std::numeric_limits<std::int32_t>::min();
    wordCount = std::int32_t(qBound(minCount, note.wordCount, maxCount));
    // Stores the enum as its numeric code.
    syncStatus = std::int16_t(note.syncStatus);
    sourceFilePath = note.sourceFilePath;
    bookmarkData = note.bookmarkData;
}

// Rvalue-only: the strings and bookmark are moved out, so the row is spent once this returns.
Note NoteEntity::toNote(QList<Tag> tags, QList<QUuid> folderIDs) &&
{
    Note note;
    note.id = id;
    note.title = std::move(title);
    note.content = std::move(content);
    note.createdAt = createdAt;
    note.modifiedAt = modifiedAt;
    note.isPinned = isPinned;
    note.isArchived = isArchived;
    note.isTrashed = isTrashed;
    note.trashedAt = trashedAt;
    note.wordCount = wordCount;
    note.tags = std::move(tags);
    note.syncStatus = SyncStatusValues::fromRawValue(syncStatus).value_or(SyncStatus::pending);
    note.folderIDs = std::move(folderIDs);
    note.sourceFilePath = std::move(sourceFilePath);
    note.bookmarkData = std::move(bookmarkData);
    return note;
}

// Tags linked to the note, in no set order since the query has no ORDER BY.
QList<QUuid> NoteEntity::tagIDs(SqliteConnection &db, const QUuid &noteID)
{
    return linkedIDs(db, QStringLiteral("SELECT tagID FROM NoteTags WHERE noteID = ?1"), noteID);
}

void NoteEntity::setTagIDs(SqliteConnection &db, const QUuid &noteID, const QList<QUuid> &tagIDs)
{
    replaceLinks(db, QStringLiteral("NoteTags"), QStringLiteral("tagID"), noteID, tagIDs);
}

// Folder links likewise, unordered.
QList<QUuid> NoteEntity::folderIDs(SqliteConnection &db, const QUuid &noteID)
{
    return linkedIDs(db, QStringLiteral("SELECT folderID FROM NoteFolders WHERE noteID = ?1"),
                     noteID);
}

void NoteEntity::setFolderIDs(SqliteConnection &db, const QUuid &noteID,
                              const QList<QUuid> &folderIDs)
{
    replaceLinks(db, QStringLiteral("NoteFolders"), QStringLiteral("folderID"), noteID, folderIDs);
}
