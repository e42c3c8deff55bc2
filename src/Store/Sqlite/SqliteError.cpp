#include "Store/Sqlite/SqliteError.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Why the store's folder takes no new file (EROFS, EACCES), or 0. SQLite
// reports a log file it could not make as a file it could not open, with
// the errno of its last try, which is often a read-only retry that found
// no file: the folder itself tells whether the disk or folder is read-only.
int folderRefusal(const QString &file)
{
    if (file.isEmpty())
        return 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    return ::access(folder.constData(), W_OK) == 0 ? 0 : errno;
}

// A file SQLite keeps beside the store that is a folder, or empty. SQLite
// reports it as the store it could not open.
QString folderBeside(const QString &store)
{
    if (store.isEmpty())
        return QString();
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = store + QLatin1String(suffix);
        if (QFileInfo(companion).isDir())
            return companion;
    }
    return QString();
}

} // namespace

SqliteError::SqliteError(int code, const QString &message, int systemErrno, const QString &file)
    : AppError(message)
    , m_extendedCode(code)
    , m_systemErrno(systemErrno)
    , m_file(file)
{
}

int SqliteError::longestStorePath()
{
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    return (vfs ? vfs->mxPathname : 512) - 8;
}

SqliteError SqliteError::fromConnection(sqlite3 *db, int code, const QString &openedPath)
{
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // The connection's own extended code is the more exact one, when it is
    // about the same failure.
    const int extended = db && (sqlite3_extended_errcode(db) & 0xff) == (code & 0xff)
        ? sqlite3_extended_errcode(db)
        : code;
    int systemErrno = db ? sqlite3_system_errno(db) : 0;
    QString about;
    if (db && (extended & 0xff) == SQLITE_CANTOPEN) {
        // A connection that failed to open names no file of its own.
        const char *file = sqlite3_db_filename(db, "main");
        const QString path = file && *file ? QString::fromUtf8(file) : openedPath;
        // SQLite gives no errno for a path beyond its limit.
        const bool tooLong = !path.isEmpty() &&
            QFile::encodeName(QFileInfo(path).absoluteFilePath()).size() > longestStorePath();
        if (const int refusal = folderRefusal(path)) {
            systemErrno = refusal;
        } else if (tooLong) {
            systemErrno = ENAMETOOLONG;
        } else if (const QString folder = folderBeside(path); !folder.isEmpty()) {
            systemErrno = EISDIR;
            about = folder;
        }
    }
    return SqliteError(extended, QString::fromUtf8(text), systemErrno, about);
}
