#pragma once

#include "Store/Sqlite/FileIdentity.h"

#include <QString>

#include <memory>
#include <optional>

class BackgroundCheckpoint;
class DeferredCheckpoints;
class SqliteConnection;

// Owns the application's one notes store: the SQLite file, opened, brought
// to the current schema and switched to write-ahead logging. The window's
// repositories work on its connection (the "view context"), on the main
// thread; the editor's saves are written by NoteWriteQueue through a
// connection of its own, and the background readers read through read-only
// ones. The store is local only: there is no cloud mirroring here.
// A commit never copies the write-ahead log back into the database on the
// committing thread: the store's BackgroundCheckpoint, made here, does that
// on a thread of its own once the log is longer than SQLite's usual
// threshold, so a save never holds the window for it. The store waits for
// a copy under way as it closes.
//
// A log is applied only to the store file it was written for. Before
// opening, a log a crash left beside a file put in the store's place
// afterwards (a backup restored) is set aside unapplied (StaleLogCheck).
// While the store is open, StoreFileGuard keeps the log out of a file
// another program wrote over or put in its place, and keeps the store's
// CheckpointRecord. A store file removed or replaced while the program runs
// is left as it is: SQLite then neither copies this store's log into the
// file opened nor removes the log, and the next launch would apply that log
// to whatever file has the store's name. So, closing, the controller copies
// the log into the file it opened when that file was moved away (which
// keeps the text wherever it went), never into one written over in place,
// and sets its own log files aside under a name SQLite never opens, saying
// where in the log.
class PersistenceController
{
public:
    // Opens the store at storePath, creating the file when it is missing.
    // On failure logs that the notes store could not be opened, with the
    // cause, and throws StoreLoadError; a store written by a newer version
    // of the program is refused without being changed, and so is one whose
    // stale log could not be set aside.
    explicit PersistenceController(const QString &storePath);
    ~PersistenceController();
    PersistenceController(const PersistenceController &) = delete;
    PersistenceController &operator=(const PersistenceController &) = delete;

    // "<generic data folder>/qel Folian/qelFolian.sqlite". Creates the folder
    // (readable by its owner only) when it is missing; a folder that cannot
    // be made shows up as a failed load. Empty when the system names no data
    // folder.
    static QString defaultStorePath();

    SqliteConnection &viewContext() { return *m_connection; }
    const QString &storePath() const { return m_storePath; }

    // The name a log left by an earlier run for another file was set aside
    // under as the store opened; empty when there was none.
    const QString &setAsideLog() const { return m_setAsideLog; }

private:
    // Tests reach the log copier through this one seam.
    friend class BackgroundCheckpointProbe;

    void closeReplacedStore(bool copyIntoOpened);

    QString m_storePath;
    QString m_setAsideLog;
    // The store file, its log and its shared-memory index as opened.
    std::optional<FileIdentity> m_storeFile;
    std::optional<FileIdentity> m_logFile;
    std::optional<FileIdentity> m_indexFile;
    std::unique_ptr<SqliteConnection> m_connection;
    // Both end before the connection closes, which copies what the log
    // still holds.
    std::unique_ptr<BackgroundCheckpoint> m_copier;
    std::unique_ptr<DeferredCheckpoints> m_checkpoints;
};
