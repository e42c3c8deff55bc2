#include "Store/Model/Schema/StoreSchema.h"

#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/SqliteTransaction.h"

#include <QStringList>

#include <algorithm>

#include <sqlite3.h>

namespace StoreSchema {

namespace {

// A fresh random (version 4) identifier per inserted row, in the same text
// form the program writes, so even a row inserted without an id gets a
// unique one.
#define QF_RANDOM_UUID                                                                             \
    "(lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || "                           \
    "substr(hex(randomblob(2)), 2) || '-' || "                                                     \
    "substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) "                 \
    "|| '-' || hex(randomblob(6))))"
// The time of insertion in milliseconds since the epoch.
#define QF_NOW "(CAST(round((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER))"

const char *const version1 = R"sql(
CREATE TABLE NoteEntity (
    id             TEXT    NOT NULL PRIMARY KEY DEFAULT )sql" QF_RANDOM_UUID R"sql(,
    title          TEXT    NOT NULL DEFAULT '',
    content        TEXT    NOT NULL DEFAULT '',
    createdAt      INTEGER NOT NULL DEFAULT )sql" QF_NOW R"sql(,
    modifiedAt     INTEGER NOT NULL DEFAULT )sql" QF_NOW R"sql(,
    isPinned       INTEGER NOT NULL DEFAULT 0,
    isArchived     INTEGER NOT NULL DEFAULT 0,
    isTrashed      INTEGER NOT NULL DEFAULT 0,
    trashedAt      INTEGER,
    wordCount      INTEGER NOT NULL DEFAULT 0,
    syncStatus     INTEGER NOT NULL DEFAULT 1,
    sortOrder      INTEGER NOT NULL DEFAULT 0,
    ckRecordID     TEXT,
    ckChangeTag    TEXT,
    sourceFilePath TEXT,
    bookmarkData   BLOB
);
CREATE INDEX NoteEntity_sourceFilePath ON NoteEntity(sourceFilePath);

CREATE TABLE TagEntity (
    id       TEXT NOT NULL PRIMARY KEY DEFAULT )sql" QF_RANDOM_UUID R"sql(,
    name     TEXT NOT NULL DEFAULT '',
    fullPath TEXT NOT NULL DEFAULT '',
    parentID TEXT REFERENCES TagEntity(id) ON DELETE CASCADE
);
CREATE INDEX TagEntity_fullPath ON TagEntity(fullPath);
CREATE INDEX TagEntity_parentID ON TagEntity(parentID);

CREATE TABLE AttachmentEntity (
    id            TEXT NOT NULL PRIMARY KEY DEFAULT )sql" QF_RANDOM_UUID R"sql(,
    filename      TEXT NOT NULL DEFAULT '',
    mimeType      TEXT NOT NULL DEFAULT '',
    data          BLOB,
    thumbnailData BLOB,
    ckRecordID    TEXT,
    noteID        TEXT REFERENCES NoteEntity(id) ON DELETE CASCADE
);
CREATE INDEX AttachmentEntity_noteID ON AttachmentEntity(noteID);

CREATE TABLE FolderEntity (
    id        TEXT    NOT NULL PRIMARY KEY DEFAULT )sql" QF_RANDOM_UUID R"sql(,
    name      TEXT    NOT NULL DEFAULT '',
    sortOrder INTEGER NOT NULL DEFAULT 0,
    parentID  TEXT REFERENCES FolderEntity(id) ON DELETE CASCADE
);
CREATE INDEX FolderEntity_parentID ON FolderEntity(parentID);

-- Note <-> tag links: removing either side only removes the link.
CREATE TABLE NoteTags (
    noteID TEXT NOT NULL REFERENCES NoteEntity(id) ON DELETE CASCADE,
    tagID  TEXT NOT NULL REFERENCES TagEntity(id) ON DELETE CASCADE,
    PRIMARY KEY (noteID, tagID)
) WITHOUT ROWID;
CREATE INDEX NoteTags_tagID ON NoteTags(tagID, noteID);

-- Note <-> folder links, likewise.
CREATE TABLE NoteFolders (
    noteID   TEXT NOT NULL REFERENCES NoteEntity(id) ON DELETE CASCADE,
    folderID TEXT NOT NULL REFERENCES FolderEntity(id) ON DELETE CASCADE,
    PRIMARY KEY (noteID, folderID)
) WITHOUT ROWID;
CREATE INDEX NoteFolders_folderID ON NoteFolders(folderID, noteID);
)sql";

// Search compares folded text (see SearchFolding). The folded title and
// content are kept beside the originals by triggers, so a search folds only
// the query instead of every note.
const char *const version2 = R"sql(
ALTER TABLE NoteEntity ADD COLUMN searchTitle TEXT NOT NULL DEFAULT '';
ALTER TABLE NoteEntity ADD COLUMN searchContent TEXT NOT NULL DEFAULT '';
UPDATE NoteEntity SET searchTitle = qf_fold(title), searchContent = qf_fold(content);
CREATE TRIGGER NoteEntity_foldAfterInsert AFTER INSERT ON NoteEntity BEGIN
    UPDATE NoteEntity SET searchTitle = qf_fold(NEW.title), searchContent = qf_fold(NEW.content)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER NoteEntity_foldAfterUpdate AFTER UPDATE OF title, content ON NoteEntity BEGIN
    UPDATE NoteEntity SET searchTitle = qf_fold(NEW.title), searchContent = qf_fold(NEW.content)
    WHERE rowid = NEW.rowid;
END;
)sql";

// The folded texts move to a table of their own: a search then reads only
// them, not every note's whole row (the folded content sat behind the
// original content in the row, so scanning it read both).
const char *const version3 = R"sql(
CREATE TABLE NoteSearch (
    noteID  TEXT NOT NULL PRIMARY KEY REFERENCES NoteEntity(id) ON DELETE CASCADE,
    title   TEXT NOT NULL DEFAULT '',
    content TEXT NOT NULL DEFAULT ''
);
INSERT INTO NoteSearch (noteID, title, content) SELECT id, searchTitle, searchContent FROM NoteEntity;
DROP TRIGGER NoteEntity_foldAfterInsert;
DROP TRIGGER NoteEntity_foldAfterUpdate;
ALTER TABLE NoteEntity DROP COLUMN searchTitle;
ALTER TABLE NoteEntity DROP COLUMN searchContent;
CREATE TRIGGER NoteEntity_foldAfterInsert AFTER INSERT ON NoteEntity BEGIN
    INSERT INTO NoteSearch (noteID, title, content) VALUES (NEW.id, qf_fold(NEW.title), qf_fold(NEW.content));
END;
CREATE TRIGGER NoteEntity_foldAfterUpdate AFTER UPDATE OF title, content ON NoteEntity BEGIN
    UPDATE NoteSearch SET title = qf_fold(NEW.title), content = qf_fold(NEW.content) WHERE noteID = NEW.id;
END;
)sql";

// Every change of a note writes its whole row, title and content included:
// fold them again only when they really changed, not on each pin, archive
// or trash.
const char *const version4 = R"sql(
DROP TRIGGER NoteEntity_foldAfterUpdate;
CREATE TRIGGER NoteEntity_foldAfterUpdate AFTER UPDATE OF title, content ON NoteEntity
WHEN NEW.title IS NOT OLD.title OR NEW.content IS NOT OLD.content BEGIN
    UPDATE NoteSearch SET title = qf_fold(NEW.title), content = qf_fold(NEW.content) WHERE noteID = NEW.id;
END;
)sql";

// The notes list reads a narrow row per note (title, the excerpt it shows,
// dates, flags, counts, path) from a table of its own, kept by triggers, so
// listing never reads the pages where note texts sit; the excerpt is made
// once per change of the text instead of once per listing.
//
// Search finds its candidates through a trigram index over the folded texts
// and confirms each one with the exact literal test; the index refers to
// NoteSearch rows by an explicit integer key, which, unlike an implicit row
// id, survives a VACUUM.
const char *const version5 = R"sql(
CREATE TABLE NoteRow (
    id             TEXT    NOT NULL PRIMARY KEY REFERENCES NoteEntity(id) ON DELETE CASCADE,
    title          TEXT    NOT NULL DEFAULT '',
    preview        TEXT    NOT NULL DEFAULT '',
    createdAt      INTEGER NOT NULL DEFAULT 0,
    modifiedAt     INTEGER NOT NULL DEFAULT 0,
    isPinned       INTEGER NOT NULL DEFAULT 0,
    isArchived     INTEGER NOT NULL DEFAULT 0,
    isTrashed      INTEGER NOT NULL DEFAULT 0,
    wordCount      INTEGER NOT NULL DEFAULT 0,
    tagCount       INTEGER NOT NULL DEFAULT 0,
    syncStatus     INTEGER NOT NULL DEFAULT 1,
    sourceFilePath TEXT,
    hasBookmark    INTEGER NOT NULL DEFAULT 0
);
INSERT INTO NoteRow (id, title, preview, createdAt, modifiedAt, isPinned, isArchived, isTrashed,
                     wordCount, tagCount, syncStatus, sourceFilePath, hasBookmark)
    SELECT id, title, qf_preview(content), createdAt, modifiedAt, isPinned, isArchived, isTrashed,
           wordCount, (SELECT count(*) FROM NoteTags t WHERE t.noteID = n.id), syncStatus,
           sourceFilePath, bookmarkData IS NOT NULL
    FROM NoteEntity n ORDER BY rowid;
CREATE TRIGGER NoteRow_afterInsert AFTER INSERT ON NoteEntity BEGIN
    INSERT INTO NoteRow (id, title, preview, createdAt, modifiedAt, isPinned, isArchived,
                         isTrashed, wordCount, syncStatus, sourceFilePath, hasBookmark)
    VALUES (NEW.id, NEW.title, qf_preview(NEW.content), NEW.createdAt, NEW.modifiedAt,
            NEW.isPinned, NEW.isArchived, NEW.isTrashed, NEW.wordCount, NEW.syncStatus,
            NEW.sourceFilePath, NEW.bookmarkData IS NOT NULL);
END;
CREATE TRIGGER NoteRow_afterUpdate AFTER UPDATE ON NoteEntity BEGIN
    UPDATE NoteRow SET title = NEW.title, createdAt = NEW.createdAt,
        modifiedAt = NEW.modifiedAt, isPinned = NEW.isPinned, isArchived = NEW.isArchived,
        isTrashed = NEW.isTrashed, wordCount = NEW.wordCount, syncStatus = NEW.syncStatus,
        sourceFilePath = NEW.sourceFilePath, hasBookmark = NEW.bookmarkData IS NOT NULL
    WHERE id = NEW.id;
END;
CREATE TRIGGER NoteRow_previewAfterUpdate AFTER UPDATE OF content ON NoteEntity
WHEN NEW.content IS NOT OLD.content BEGIN
    UPDATE NoteRow SET preview = qf_preview(NEW.content) WHERE id = NEW.id;
END;
CREATE TRIGGER NoteRow_tagAfterInsert AFTER INSERT ON NoteTags BEGIN
    UPDATE NoteRow SET tagCount = tagCount + 1 WHERE id = NEW.noteID;
END;
CREATE TRIGGER NoteRow_tagAfterDelete AFTER DELETE ON NoteTags BEGIN
    UPDATE NoteRow SET tagCount = tagCount - 1 WHERE id = OLD.noteID;
END;

DROP TRIGGER NoteEntity_foldAfterInsert;
DROP TRIGGER NoteEntity_foldAfterUpdate;
CREATE TABLE NoteSearchRebuilt (
    docID   INTEGER PRIMARY KEY,
    noteID  TEXT NOT NULL UNIQUE REFERENCES NoteEntity(id) ON DELETE CASCADE,
    title   TEXT NOT NULL DEFAULT '',
    content TEXT NOT NULL DEFAULT ''
);
INSERT INTO NoteSearchRebuilt (noteID, title, content)
    SELECT noteID, title, content FROM NoteSearch ORDER BY rowid;
DROP TABLE NoteSearch;
ALTER TABLE NoteSearchRebuilt RENAME TO NoteSearch;
CREATE TRIGGER NoteEntity_foldAfterInsert AFTER INSERT ON NoteEntity BEGIN
    INSERT INTO NoteSearch (noteID, title, content) VALUES (NEW.id, qf_fold(NEW.title), qf_fold(NEW.content));
END;
CREATE TRIGGER NoteEntity_foldAfterUpdate AFTER UPDATE OF title, content ON NoteEntity
WHEN NEW.title IS NOT OLD.title OR NEW.content IS NOT OLD.content BEGIN
    UPDATE NoteSearch SET title = qf_fold(NEW.title), content = qf_fold(NEW.content) WHERE noteID = NEW.id;
END;

CREATE VIRTUAL TABLE NoteSearchIndex USING fts5(
    title, content, content = 'NoteSearch', content_rowid = 'docID',
    tokenize = 'trigram case_sensitive 1');
INSERT INTO NoteSearchIndex (NoteSearchIndex) VALUES ('rebuild');
CREATE TRIGGER NoteSearch_indexAfterInsert AFTER INSERT ON NoteSearch BEGIN
    INSERT INTO NoteSearchIndex (rowid, title, content) VALUES (NEW.docID, NEW.title, NEW.content);
END;
CREATE TRIGGER NoteSearch_indexAfterDelete AFTER DELETE ON NoteSearch BEGIN
    INSERT INTO NoteSearchIndex (NoteSearchIndex, rowid, title, content)
    VALUES ('delete', OLD.docID, OLD.title, OLD.content);
END;
CREATE TRIGGER NoteSearch_indexAfterUpdate AFTER UPDATE ON NoteSearch BEGIN
    INSERT INTO NoteSearchIndex (NoteSearchIndex, rowid, title, content)
    VALUES ('delete', OLD.docID, OLD.title, OLD.content);
    INSERT INTO NoteSearchIndex (rowid, title, content) VALUES (NEW.docID, NEW.title, NEW.content);
END;
)sql";

// The list's usual questions answered from small indexes instead of the
// rows: the counts of the fixed filters and the notes of a filter in the
// default order from one index that holds every column they read, and a
// note's state by its identifier (folder counts, tags of live notes) from
// another.
const char *const version6 = R"sql(
CREATE INDEX NoteRow_list ON NoteRow(isTrashed, isArchived, isPinned, modifiedAt, hasBookmark, id);
CREATE INDEX NoteRow_state ON NoteRow(id, isTrashed, isArchived);
)sql";

// A save folds only the text that changed (typing changes the content, not
// the title), and very long notes stay out of the trigram index: indexing
// one costs a token per character on every save, both to take its old text
// out and to put the new one in. Search reads those few notes whole
// instead, which the flag `indexed` and its small index find at once.
#define QF_INDEXED_LENGTH "100000"
const char *const version7 = R"sql(
DROP TRIGGER NoteEntity_foldAfterInsert;
DROP TRIGGER NoteEntity_foldAfterUpdate;
DROP TRIGGER NoteSearch_indexAfterInsert;
DROP TRIGGER NoteSearch_indexAfterDelete;
DROP TRIGGER NoteSearch_indexAfterUpdate;

ALTER TABLE NoteSearch ADD COLUMN indexed INTEGER NOT NULL DEFAULT 1;
INSERT INTO NoteSearchIndex (NoteSearchIndex, rowid, title, content)
    SELECT 'delete', s.docID, s.title, s.content FROM NoteSearch s JOIN NoteEntity n ON n.id = s.noteID
    WHERE length(n.content) > )sql" QF_INDEXED_LENGTH R"sql(;
UPDATE NoteSearch SET indexed = 0 WHERE noteID IN
    (SELECT id FROM NoteEntity WHERE length(content) > )sql" QF_INDEXED_LENGTH R"sql();
CREATE INDEX NoteSearch_unindexed ON NoteSearch(docID) WHERE indexed = 0;

-- A search goes from the index's matches to the notes and their order
-- through two narrow indexes instead of the wide rows; the fixed counts are
-- taken from an index of the three flags they read.
CREATE INDEX NoteSearch_note ON NoteSearch(docID, noteID);
DROP INDEX NoteRow_state;
CREATE INDEX NoteRow_state ON NoteRow(id, isTrashed, isArchived, modifiedAt);
CREATE INDEX NoteRow_flags ON NoteRow(isTrashed, isArchived, hasBookmark);

CREATE TRIGGER NoteEntity_foldAfterInsert AFTER INSERT ON NoteEntity BEGIN
    INSERT INTO NoteSearch (noteID, title, content, indexed)
    VALUES (NEW.id, qf_fold(NEW.title), qf_fold(NEW.content),
            length(NEW.content) <= )sql" QF_INDEXED_LENGTH R"sql();
END;
CREATE TRIGGER NoteEntity_foldTitleAfterUpdate AFTER UPDATE OF title ON NoteEntity
WHEN NEW.title IS NOT OLD.title BEGIN
    UPDATE NoteSearch SET title = qf_fold(NEW.title) WHERE noteID = NEW.id;
END;
CREATE TRIGGER NoteEntity_foldContentAfterUpdate AFTER UPDATE OF content ON NoteEntity
WHEN NEW.content IS NOT OLD.content BEGIN
    UPDATE NoteSearch SET content = qf_fold(NEW.content),
        indexed = length(NEW.content) <= )sql" QF_INDEXED_LENGTH R"sql(
    WHERE noteID = NEW.id;
END;

CREATE TRIGGER NoteSearch_indexAfterInsert AFTER INSERT ON NoteSearch WHEN NEW.indexed BEGIN
    INSERT INTO NoteSearchIndex (rowid, title, content) VALUES (NEW.docID, NEW.title, NEW.content);
END;
CREATE TRIGGER NoteSearch_indexAfterDelete AFTER DELETE ON NoteSearch WHEN OLD.indexed BEGIN
    INSERT INTO NoteSearchIndex (NoteSearchIndex, rowid, title, content)
    VALUES ('delete', OLD.docID, OLD.title, OLD.content);
END;
-- The old text leaves the index before the new one enters it.
CREATE TRIGGER NoteSearch_indexAfterUpdate AFTER UPDATE ON NoteSearch BEGIN
    INSERT INTO NoteSearchIndex (NoteSearchIndex, rowid, title, content)
    SELECT 'delete', OLD.docID, OLD.title, OLD.content WHERE OLD.indexed;
    INSERT INTO NoteSearchIndex (rowid, title, content)
    SELECT NEW.docID, NEW.title, NEW.content WHERE NEW.indexed;
END;
)sql";

// Each order of the notes list is read straight from an index kept in that
// order, so listing never sorts: sorting the ids of every live note cost more
// than reading them. The list breaks ties by the row's storing order, so
// that order becomes a named column (an integer primary key, which keeps
// each row's number) that the indexes can hold before the id they return.
// The table is rebuilt for it; the triggers that keep its rows name it only
// in their bodies, so renaming the new table into place (the old way,
// which leaves those bodies alone) keeps them as they are.
const char *const version8 = R"sql(
PRAGMA legacy_alter_table = ON;
CREATE TABLE NoteRowRebuilt (
    seq            INTEGER PRIMARY KEY,
    id             TEXT    NOT NULL UNIQUE REFERENCES NoteEntity(id) ON DELETE CASCADE,
    title          TEXT    NOT NULL DEFAULT '',
    preview        TEXT    NOT NULL DEFAULT '',
    createdAt      INTEGER NOT NULL DEFAULT 0,
    modifiedAt     INTEGER NOT NULL DEFAULT 0,
    isPinned       INTEGER NOT NULL DEFAULT 0,
    isArchived     INTEGER NOT NULL DEFAULT 0,
    isTrashed      INTEGER NOT NULL DEFAULT 0,
    wordCount      INTEGER NOT NULL DEFAULT 0,
    tagCount       INTEGER NOT NULL DEFAULT 0,
    syncStatus     INTEGER NOT NULL DEFAULT 1,
    sourceFilePath TEXT,
    hasBookmark    INTEGER NOT NULL DEFAULT 0
);
INSERT INTO NoteRowRebuilt (seq, id, title, preview, createdAt, modifiedAt, isPinned, isArchived,
                            isTrashed, wordCount, tagCount, syncStatus, sourceFilePath, hasBookmark)
    SELECT rowid, id, title, preview, createdAt, modifiedAt, isPinned, isArchived, isTrashed,
           wordCount, tagCount, syncStatus, sourceFilePath, hasBookmark
    FROM NoteRow ORDER BY rowid;
DROP TABLE NoteRow;
ALTER TABLE NoteRowRebuilt RENAME TO NoteRow;
PRAGMA legacy_alter_table = OFF;

CREATE INDEX NoteRow_list
    ON NoteRow(isTrashed, isArchived, isPinned DESC, modifiedAt DESC, seq, hasBookmark, id);
CREATE INDEX NoteRow_listByCreated
    ON NoteRow(isTrashed, isArchived, isPinned DESC, createdAt DESC, seq, hasBookmark, id);
CREATE INDEX NoteRow_listByTitle
    ON NoteRow(isTrashed, isArchived, isPinned DESC, title, seq, hasBookmark, id);
CREATE INDEX NoteRow_listByWords
    ON NoteRow(isTrashed, isArchived, isPinned DESC, wordCount DESC, seq, hasBookmark, id);
CREATE INDEX NoteRow_state ON NoteRow(id, isTrashed, isArchived, modifiedAt);
CREATE INDEX NoteRow_flags ON NoteRow(isTrashed, isArchived, hasBookmark);
)sql";

// While the table NoteSearchDeferral holds a row (only ever inside one
// writer's open transaction), the texts of new notes are folded but kept
// out of the trigram index, also when rewritten; older notes are indexed
// as before. A batch of notes then enters the index in one statement
// before its commit (see DeferredSearchIndexing) instead of one note at a
// time, and search still finds such a note by reading it.
const char *const version9 = R"sql(
CREATE TABLE IF NOT EXISTS NoteSearchDeferral (afterDocID INTEGER NOT NULL);
DROP TRIGGER NoteEntity_foldAfterInsert;
DROP TRIGGER NoteEntity_foldContentAfterUpdate;
CREATE TRIGGER NoteEntity_foldAfterInsert AFTER INSERT ON NoteEntity BEGIN
    INSERT INTO NoteSearch (noteID, title, content, indexed)
    VALUES (NEW.id, qf_fold(NEW.title), qf_fold(NEW.content),
            length(NEW.content) <= )sql" QF_INDEXED_LENGTH R"sql(
            AND NOT EXISTS (SELECT 1 FROM NoteSearchDeferral));
END;
CREATE TRIGGER NoteEntity_foldContentAfterUpdate AFTER UPDATE OF content ON NoteEntity
WHEN NEW.content IS NOT OLD.content BEGIN
    UPDATE NoteSearch SET content = qf_fold(NEW.content),
        indexed = length(NEW.content) <= )sql" QF_INDEXED_LENGTH R"sql(
            AND NOT EXISTS (SELECT 1 FROM NoteSearchDeferral d WHERE d.afterDocID < NoteSearch.docID)
    WHERE noteID = NEW.id;
END;
)sql";
#undef QF_INDEXED_LENGTH

#undef QF_RANDOM_UUID
#undef QF_NOW

// migrations[n] takes a store from version n to version n + 1.
const char *const migrations[] = {version1, version2, version3, version4, version5,
                                  version6, version7, version8, version9};
static_assert(std::size(migrations) == currentVersion);

} // namespace

int userVersion(SqliteConnection &connection)
{
    SqliteStatement statement = connection.prepare(QStringLiteral("PRAGMA user_version"));
    return statement.step() ? statement.columnInt(0) : 0;
}

void migrate(SqliteConnection &connection, int toVersion)
{
    // The write lock comes before the version is read: a second process
    // opening the same new store waits here, then finds it already made
    // instead of creating its tables a second time.
    SqliteTransaction transaction(connection);
    const int version = userVersion(connection);
    if (version > currentVersion) {
        throw SqliteError(
            SQLITE_ERROR,
            QStringLiteral("The notes store was written by a newer version of the program "
                           "(store version %1, this program knows up to %2).")
                .arg(version)
                .arg(currentVersion));
    }
    if (version < 0) {
        // No version of the program writes this: the header is damaged.
        throw SqliteError(
            SQLITE_CORRUPT,
            QStringLiteral("The notes store has an invalid version number (%1).").arg(version));
    }
    for (int step = version; step < std::min(toVersion, currentVersion); ++step) {
        connection.execute(QString::fromUtf8(migrations[step]));
        connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(step + 1));
    }
    transaction.commit();
}

} // namespace StoreSchema
