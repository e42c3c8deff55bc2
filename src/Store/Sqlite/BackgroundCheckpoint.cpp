#include "Store/Sqlite/BackgroundCheckpoint.h"

#include <QByteArray>
#include <QMutex>
#include <QThreadPool>

#include <sqlite3.h>

namespace BackgroundCheckpoint {

namespace {

QMutex mutex;
bool running = false;
// A store asked for while a checkpoint ran.
QByteArray again;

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

} // namespace

void start(const QString &storePath)
{
    if (storePath.isEmpty())
        return;
    const QMutexLocker lock(&mutex);
    if (running) {
        again = storePath.toUtf8();
        return;
    }
    running = true;
    QThreadPool::globalInstance()->start([first = storePath.toUtf8()] {
        QByteArray path = first;
        for (;;) {
            checkpoint(path);
            const QMutexLocker lock(&mutex);
            if (again.isEmpty()) {
                running = false;
                return;
            }
            path = std::exchange(again, QByteArray());
        }
    });
}

} // namespace BackgroundCheckpoint
