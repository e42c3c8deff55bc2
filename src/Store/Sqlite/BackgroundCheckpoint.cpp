#include "Store/Sqlite/BackgroundCheckpoint.h"

#include <QByteArray>
#include <QThreadPool>

#include <sqlite3.h>

namespace BackgroundCheckpoint {

void start(const QString &storePath)
{
    if (storePath.isEmpty())
        return;
    const QByteArray path = storePath.toUtf8();
    QThreadPool::globalInstance()->start([path] {
        sqlite3 *db = nullptr;
        // Never creates a store: one that is gone needs no checkpoint.
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    });
}

} // namespace BackgroundCheckpoint
