#include "Store/Sqlite/BackgroundCheckpoint.h"

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <sqlite3.h>

namespace BackgroundCheckpoint {

namespace {

struct State
{
    std::mutex mutex;
    // Signalled when the thread ends and when the last hold is let go.
    std::condition_variable changed;
    bool running = false;
    int holds = 0;
    // A store asked for while a copy ran.
    QByteArray again;
};

// Never destroyed: a thread still copying while the program exits must
// not find its state gone.
State &state()
{
    static State *const shared = new State;
    return *shared;
}

void checkpoint(const QByteArray &path)
{
    sqlite3 *db = nullptr;
    // Never creates a store: one that is gone needs no checkpoint.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        // A connection learns that the store keeps a log once it has read
        // it; before that a checkpoint does nothing.
        if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

void copyUntilNoneAsked(QByteArray path)
{
    State &s = state();
    for (;;) {
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&s] { return s.holds == 0; });
        }
        checkpoint(path);
        const std::lock_guard lock(s.mutex);
        if (s.again.isEmpty()) {
            s.running = false;
            s.changed.notify_all();
            return;
        }
        path = std::exchange(s.again, QByteArray());
    }
}

} // namespace

void start(const QString &storePath)
{
    if (storePath.isEmpty())
        return;
    State &s = state();
    const std::lock_guard lock(s.mutex);
    if (s.running) {
        s.again = storePath.toUtf8();
        return;
    }
    try {
        std::thread(copyUntilNoneAsked, storePath.toUtf8()).detach();
        s.running = true;
    } catch (const std::system_error &) {
        // No thread to be had now: a later commit asks again.
    }
}

void waitForDone()
{
    State &s = state();
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&s] { return !s.running; });
}

Hold::Hold()
{
    const std::lock_guard lock(state().mutex);
    ++state().holds;
}

Hold::~Hold()
{
    State &s = state();
    const std::lock_guard lock(s.mutex);
    if (--s.holds == 0)
        s.changed.notify_all();
}

} // namespace BackgroundCheckpoint
