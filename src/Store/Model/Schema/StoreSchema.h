#pragma once

class SqliteConnection;

// The store's tables, one per entity with a column per attribute; to-one
// relationships are foreign-key columns, to-many ones between notes and
// tags or folders are join tables. Delete rules are foreign-key actions:
// deleting a note deletes its attachments and only unlinks its tags and
// folders; deleting a tag or folder deletes its subtree and only unlinks the
// notes.
//
// The schema version lives in PRAGMA user_version. Migrations run in order,
// all in one transaction that holds the write lock from before the version
// is read; a store written by a newer version of the program, or with a
// version no program writes (a negative one), is refused before anything is
// written to it.
namespace StoreSchema {

inline constexpr int currentVersion = 9;

// Notes longer than this many characters are searched by reading their
// folded text, not through the trigram index.
inline constexpr int longestIndexedNote = 100'000;

// Reads the store's version and brings it up to date. Throws SqliteError
// when the version is outside 0 to currentVersion or the store cannot be
// read or migrated.
// With `toVersion` below currentVersion it stops there (for tests that
// need an older store).
void migrate(SqliteConnection &connection, int toVersion = currentVersion);

int userVersion(SqliteConnection &connection);

} // namespace StoreSchema
