#pragma once

#include "Store/Sqlite/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Copies one store's write-ahead log back into the database file on a
// thread of its own, through a connection of its own, so the thread that
// asks never waits for it. Such a (passive) checkpoint takes no write
// lock: writers go on meanwhile, and what it could not copy is left for a
// later checkpoint.
//
// The thread is its own rather than one of Qt's shared pool: a copy that
// waited behind other pooled work (or was never started) would leave the
// log growing for the rest of the session. The store's owner makes this
// object and ends it before the store closes; its thread is made at the
// first copy asked for and ends with it.
//
// Given the store file the program opened, it copies nothing once another
// file has taken that path: opened by its path, a copy would apply this
// store's log to the other file.
class BackgroundCheckpoint
{
public:
    explicit BackgroundCheckpoint(const QString &storePath,
                                  std::optional<FileIdentity> storeFile = std::nullopt);
    // Lets a copy under way finish and ends the thread; copies still asked
    // for are dropped: a store that closes afterwards is the log's last
    // reader and copies what is left itself.
    ~BackgroundCheckpoint();
    BackgroundCheckpoint(const BackgroundCheckpoint &) = delete;
    BackgroundCheckpoint &operator=(const BackgroundCheckpoint &) = delete;

    // Asks for a copy and returns at once; asked while one runs, one more
    // follows it. Failures are left to later copies, and so is a copy that
    // finds no thread to be had.
    void start();

private:
    // Tests hold copies back, to tell a copy made by a commit from one made
    // here, and wait for the copies to be done.
    friend class BackgroundCheckpointProbe;

    void copyWhenAsked();

    const QByteArray m_path;
    const std::optional<FileIdentity> m_storeFile;
    std::mutex m_mutex;
    // Signalled when a copy is asked for or ends, when copies held back are
    // let go, and when the thread is to end.
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_copying = false;
    bool m_ending = false;
    // While above zero, asked copies wait (they still run once it is zero).
    int m_holds = 0;
    std::thread m_thread;
};
