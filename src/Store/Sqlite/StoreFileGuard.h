#pragma once

#include <QString>

// Keeps the store's write-ahead log out of any file but the one it was
// written for. SQLite writes into a store file in WAL mode only to copy the
// log back (a checkpoint: the background copier's, a commit's own, the
// last connection's as it closes), and it copies into whatever file it
// finds, so a backup copied over the store while the program runs would be
// overwritten with this store's pages and left malformed.
//
// Every connection of the program opens its files through the SQLite file
// system named by vfsName(), which forwards all to the system's own and,
// for a store file being watched, checks each write first: a write into a
// file whose size or time changed since the program last wrote it (another
// program wrote it), or into another file that has taken the store's path,
// is refused, so that copy fails and the log keeps the pages. The file
// opened, moved elsewhere, still takes its copies.
//
// It also keeps the store's CheckpointRecord: "copying" before the first
// write of a copy, "copied" (the file synced first) when the copy ends.
// A record that cannot be written is removed, so a later launch keeps the
// log rather than judge it by a stale record; where neither can be done,
// the write is refused.
class StoreFileGuard
{
public:
    // The name to open a connection with; registered at the first call.
    static const char *vfsName();

    // Starts watching the store file at storePath as it is now, and records
    // it ("copied").
    static void watch(const QString &storePath);
    static void unwatch(const QString &storePath);

    // Whether the file at storePath, still the one watched, was written by
    // another program since this one last wrote it, or a write into a file
    // at that path was refused.
    static bool changedByAnother(const QString &storePath);
};
