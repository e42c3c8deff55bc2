/*
 * A SQLite VFS laid over the system's default one, through which connections that name it open
 * their files. For the main database file of a store registered with watch(), every write and
 * truncate is checked against the file state the program last left. It is refused when the file
 * this object opened is not the watched one, or when another program has changed it. Around these
 * writes it keeps a CheckpointRecord: "copying" is written before the first write it permits, and
 * "copied" once the file is synced or the checkpoint lock is released. The watched stores sit in
 * one process-wide map, keyed by resolved path under one mutex that the file methods, watch(),
 * unwatch() and changedByAnother() all take. vfsName() registers the VFS the first time it is
 * called.
 */
#include "Store/Sqlite/StoreFileGuard.h"

#include "Base/Log.h"
#include "Store/Sqlite/CheckpointRecord.h"
#include "Store/Sqlite/FileIdentity.h"
#include "Store/Sqlite/StoreFileState.h"

#include <QByteArray>
#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <optional>

namespace {

// SQLite's lock on the log that a checkpoint holds from its start to its
// end (WAL_CKPT_LOCK in its shared-memory index).
constexpr int checkpointLock = 1;

// One entry for each watched store, kept in the map under its resolved path.
struct Watched
{
    QString storePath;
    // The same, as the system takes it: a copy stats it at every write.
    QByteArray encodedPath;
    // The file as the program last left it.
    StoreFileState known;
    // The record says "copying": a copy has written into the file.
    bool copying = false;
    // Once set, it stays set until watch() replaces the entry. It makes changedByAnother() report
    // true and keeps the log line to a single one.
    bool refused = false;
};

// Guards the map and every Watched in it; file methods run on whichever thread uses the
// connection.
std::mutex watchedMutex;

std::map<QByteArray, Watched> &watchedFiles()
{
    // A function-local static, so the map is built on first use.
    static std::map<QByteArray, Watched> files;
    return files;
}

// The store's path with links and dots resolved, as SQLite names the file
// it opens; the path as given when it cannot be resolved.
QByteArray resolved(const QByteArray &path)
{
    // realpath() fails for a missing file, and the key is then the path as given. watch() and
    // vfsOpen() both go through this, so that their keys match.
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : path;
}

// The state this SQLite file object keeps in front of the system's own.
struct GuardedFile
{
    // Must stay the first member: the sqlite3_file pointer SQLite passes in is cast straight to
    // GuardedFile.
    sqlite3_file base;
    // Points into the same allocation, just past the header, where the system VFS keeps its own
    // file object.
    sqlite3_file *real = nullptr;
    bool storeFile = false;
    QByteArray key;
    // The file this object opened, whatever the path leads to later.
    std::optional<FileIdentity> opened;
};

// The header is rounded up to a multiple of 16 so that the system's file object after it is
// aligned; a 72-byte struct, for example, takes 80.
constexpr int headerSize = int((sizeof(GuardedFile) + 15) / 16 * 16);

// The default VFS found at registration; every vfs* function below forwards to it.
sqlite3_vfs *systemVfs = nullptr;

GuardedFile *guarded(sqlite3_file *file)
{
    return reinterpret_cast<GuardedFile *>(file);
}

sqlite3_file *real(sqlite3_file *file)
{
    return guarded(file)->real;
}

// Logs only the first refusal for a store, and returns false so that callers can return its result
// directly.
bool refuse(Watched &watched, const QString &why)
{
    if (!watched.refused) {
        Log::line(QStringLiteral("The notes store file %1; the store's log is not copied into it: ")
                      .arg(why) +
                  watched.storePath);
    }
    watched.refused = true;
    return false;
}

// Whether `file` may be written now; marks the record before the first
// write of a copy.
bool permit(const GuardedFile &file, Watched &watched)
{
    // The file this object opened must be the one the record describes. A file whose identity
    // could not be read at open time is refused too.
    if (!file.opened || *file.opened != watched.known.file)
        return refuse(watched, QStringLiteral("was replaced by another file"));
    // The path is statted again, so that a replacement of the file, or a change by another
    // program, is seen at this write.
    const std::optional<StoreFileState> now = StoreFileState::ofEncoded(watched.encodedPath);
    // The file opened, moved elsewhere or removed, still takes the copy; no
    // record describes it any longer.
    if (!now || now->file != watched.known.file)
        return true;
    // Same file but a different state: something other than this program's own writes, which
    // settle() adopts, changed it.
    if (*now != watched.known)
        return refuse(watched, QStringLiteral("was written by another program"));
    if (!watched.copying) {
        const CheckpointRecord record = CheckpointRecord::of(CheckpointRecord::Stage::copying,
                                                             watched.known, watched.storePath);
        // If the record cannot be written, removing it keeps an out-of-date one from standing. If
        // neither works, this write is refused without marking the store, so a later write tries
        // again.
        if (!record.write(watched.storePath) && !CheckpointRecord::remove(watched.storePath)) {
            Log::line(QStringLiteral("The notes store's record could be neither written nor "
                                     "removed; its log is not copied into it: ") +
                      CheckpointRecord::pathFor(watched.storePath));
            return false;
        }
        watched.copying = true;
    }
    return true;
}

// Takes the state the program's own write left.
void settle(Watched &watched)
{
    // Adopts the state left by the program's own write, so that the next check does not take it
    // for another program's. This happens only while the path still leads to the known file.
    const std::optional<StoreFileState> now = StoreFileState::ofEncoded(watched.encodedPath);
    if (now && now->file == watched.known.file)
        watched.known = *now;
}

template <typename Write>
int guardedWrite(sqlite3_file *file, int refusal, Write write)
{
    GuardedFile *g = guarded(file);
    // Files other than a main database, and stores nobody watches, are written without any check.
    if (!g->storeFile)
        return write();
    // The lock is held across the check, the write and settle(), so that another thread's write
    // cannot slip in between.
    const std::lock_guard lock(watchedMutex);
    const auto found = watchedFiles().find(g->key);
    if (found == watchedFiles().end())
        return write();
    if (!permit(*g, found->second))
        return refusal;
    const int rc = write();
    settle(found->second);
    return rc;
}

// A copy has ended, or the file was synced: once the file is on disk, the
// record says what it is.
void copyEnded(sqlite3_file *file, bool synced)
{
    GuardedFile *g = guarded(file);
    const std::lock_guard lock(watchedMutex);
    const auto found = watchedFiles().find(g->key);
    // Acts only while a copy is open; a second end signal finds copying already false and returns.
    if (found == watchedFiles().end() || !found->second.copying)
        return;
    Watched &watched = found->second;
    // Without a sync of its own, the file is synced here first so that the record describes what
    // is on disk. If that sync fails, copying stays set and a later sync or unlock tries again.
    if (!synced && g->real->pMethods->xSync(g->real, SQLITE_SYNC_NORMAL) != SQLITE_OK)
        return;
    const std::optional<StoreFileState> now = StoreFileState::ofEncoded(watched.encodedPath);
    // "copied" is written only if the file still matches the known state; otherwise the "copying"
    // record stands. Either way, copying ends.
    if (now && now->file == watched.known.file && *now == watched.known)
        CheckpointRecord::of(CheckpointRecord::Stage::copied, *now, watched.storePath)
            .write(watched.storePath);
    watched.copying = false;
}

int fileClose(sqlite3_file *file)
{
    GuardedFile *g = guarded(file);
    const int rc = g->real->pMethods->xClose(g->real);
    // Destroys the members constructed by placement new in vfsOpen(); the memory itself belongs to
    // SQLite.
    g->~GuardedFile();
    return rc;
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    // Reads, and the methods below that do not write, forward unchanged to the system's file
    // object.
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int fileWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    return guardedWrite(file, SQLITE_IOERR_WRITE, [&] {
        return real(file)->pMethods->xWrite(real(file), data, amount, offset);
    });
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return guardedWrite(file, SQLITE_IOERR_TRUNCATE,
                        [&] { return real(file)->pMethods->xTruncate(real(file), size); });
}

int fileSync(sqlite3_file *file, int flags)
{
    const int rc = real(file)->pMethods->xSync(real(file), flags);
    // The last connection's copy as it closes takes no lock on the log:
    // its sync is the one sign that it is done.
    if (rc == SQLITE_OK && guarded(file)->storeFile)
        copyEnded(file, true);
    return rc;
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int fileLock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int fileCheckReservedLock(sqlite3_file *file, int *reserved)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}

int fileControl(sqlite3_file *file, int op, void *argument)
{
    return real(file)->pMethods->xFileControl(real(file), op, argument);
}

int fileSectorSize(sqlite3_file *file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int fileShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **mapped)
{
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, mapped);
}

int fileShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    // True when an exclusive lock is released over a range that covers slot 1. Offset 0 with count
    // 2 covers it; offset 2 with count 1 does not.
    const bool endsCheckpoint = guarded(file)->storeFile && (flags & SQLITE_SHM_UNLOCK) &&
        (flags & SQLITE_SHM_EXCLUSIVE) && offset <= checkpointLock &&
        checkpointLock < offset + count;
    // Recorded while the lock still keeps other copies out.
    if (endsCheckpoint)
        copyEnded(file, false);
    return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
}

void fileShmBarrier(sqlite3_file *file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int fileShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int fileFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pages)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, pages);
}

int fileUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pages)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, pages);
}

// Version 3 tells SQLite that the shared-memory and memory-map methods are present; the entries
// follow the struct's fixed order.
const sqlite3_io_methods guardedMethods = {
    3,
    &fileClose,
    &fileRead,
    &fileWrite,
    &fileTruncate,
    &fileSync,
    &fileSize,
    &fileLock,
    &fileUnlock,
    &fileCheckReservedLock,
    &fileControl,
    &fileSectorSize,
    &fileDeviceCharacteristics,
    &fileShmMap,
    &fileShmLock,
    &fileShmBarrier,
    &fileShmUnmap,
    &fileFetch,
    &fileUnfetch,
};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // SQLite has allocated szOsFile bytes at `file`; the header's C++ members are constructed in
    // place at its start.
    auto *g = new (file) GuardedFile;
    // The methods stay null until the system's open has given the real file object methods, so
    // that nothing reaches the guarded methods before then.
    g->base.pMethods = nullptr;
    g->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + headerSize);
    const int rc = systemVfs->xOpen(systemVfs, name, g->real, flags, outFlags);
    // This tests the methods rather than the result code: an open that failed may still have left
    // methods that need a close.
    if (!g->real->pMethods) {
        g->~GuardedFile();
        file->pMethods = nullptr;
        return rc;
    }
    g->base.pMethods = &guardedMethods;
    // Only successfully opened main database files are guarded; journals, logs and temporary files
    // pass straight through.
    if (rc == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB)) {
        g->storeFile = true;
        // Resolved the same way as in watch(), so that both find the same map entry.
        g->key = resolved(QByteArray(name));
        struct stat opened;
        // The identity of the file actually opened. If stat() fails, `opened` stays empty and
        // permit() refuses every write to a watched store.
        if (::stat(name, &opened) == 0)
            g->opened = FileIdentity{opened.st_dev, opened.st_ino};
    }
    return rc;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return systemVfs->xDelete(systemVfs, name, syncDir);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return systemVfs->xAccess(systemVfs, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return systemVfs->xFullPathname(systemVfs, name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return systemVfs->xDlOpen(systemVfs, name);
}

void vfsDlError(sqlite3_vfs *, int size, char *message)
{
    systemVfs->xDlError(systemVfs, size, message);
}

void (*vfsDlSym(sqlite3_vfs *, void *library, const char *symbol))(void)
{
    return systemVfs->xDlSym(systemVfs, library, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *library)
{
    systemVfs->xDlClose(systemVfs, library);
}

int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return systemVfs->xRandomness(systemVfs, size, out);
}

int vfsSleep(sqlite3_vfs *, int microseconds)
{
    return systemVfs->xSleep(systemVfs, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *, double *now)
{
    return systemVfs->xCurrentTime(systemVfs, now);
}

int vfsGetLastError(sqlite3_vfs *, int size, char *out)
{
    // The system VFS may have no xGetLastError; 0 is returned then.
    return systemVfs->xGetLastError ? systemVfs->xGetLastError(systemVfs, size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return systemVfs->xCurrentTimeInt64(systemVfs, now);
}

int vfsSetSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return systemVfs->xSetSystemCall(systemVfs, name, call);
}

sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs *, const char *name)
{
    return systemVfs->xGetSystemCall(systemVfs, name);
}

const char *vfsNextSystemCall(sqlite3_vfs *, const char *name)
{
    return systemVfs->xNextSystemCall(systemVfs, name);
}

sqlite3_vfs guardedVfs;

void registerVfs()
{
    systemVfs = sqlite3_vfs_find(nullptr);
    guardedVfs = sqlite3_vfs{};
    guardedVfs.iVersion = 3;
    // Room for the guard's header followed by the system's own file object.
    guardedVfs.szOsFile = headerSize + systemVfs->szOsFile;
    guardedVfs.mxPathname = systemVfs->mxPathname;
    guardedVfs.zName = "qf-store";
    guardedVfs.xOpen = &vfsOpen;
    guardedVfs.xDelete = &vfsDelete;
    guardedVfs.xAccess = &vfsAccess;
    guardedVfs.xFullPathname = &vfsFullPathname;
    guardedVfs.xDlOpen = &vfsDlOpen;
    guardedVfs.xDlError = &vfsDlError;
    guardedVfs.xDlSym = &vfsDlSym;
    guardedVfs.xDlClose = &vfsDlClose;
    guardedVfs.xRandomness = &vfsRandomness;
    guardedVfs.xSleep = &vfsSleep;
    guardedVfs.xCurrentTime = &vfsCurrentTime;
    guardedVfs.xGetLastError = &vfsGetLastError;
    guardedVfs.xCurrentTimeInt64 = &vfsCurrentTimeInt64;
    guardedVfs.xSetSystemCall = &vfsSetSystemCall;
    guardedVfs.xGetSystemCall = &vfsGetSystemCall;
    guardedVfs.xNextSystemCall = &vfsNextSystemCall;
    // 0 keeps it from becoming the default; only connections that name it use it.
    sqlite3_vfs_register(&guardedVfs, 0);
}

} // namespace

const char *StoreFileGuard::vfsName()
{
    static std::once_flag registered;
    // Concurrent first calls register the VFS only once.
    std::call_once(registered, &registerVfs);
    return guardedVfs.zName;
}

void StoreFileGuard::watch(const QString &storePath)
{
    const std::optional<StoreFileState> now = StoreFileState::of(storePath);
    // A store whose file state cannot be read is not watched at all.
    if (!now)
        return;
    Watched watched;
    watched.storePath = storePath;
    watched.encodedPath = QFile::encodeName(storePath);
    watched.known = *now;
    const std::lock_guard lock(watchedMutex);
    // Records the current state as "copied" before the store is watched, so that the record and
    // the known state agree from the start.
    if (!CheckpointRecord::of(CheckpointRecord::Stage::copied, *now, storePath).write(storePath) &&
        !CheckpointRecord::remove(storePath)) {
        Log::line(QStringLiteral("The notes store's record could be neither written nor "
                                 "removed: ") +
                  CheckpointRecord::pathFor(storePath));
    }
    // Replaces any earlier entry for the same file, which clears its refused and copying flags.
    watchedFiles()[resolved(QFile::encodeName(storePath))] = watched;
}

void StoreFileGuard::unwatch(const QString &storePath)
{
    const std::lock_guard lock(watchedMutex);
    watchedFiles().erase(resolved(QFile::encodeName(storePath)));
}

bool StoreFileGuard::changedByAnother(const QString &storePath)
{
    const std::lock_guard lock(watchedMutex);
    const auto found = watchedFiles().find(resolved(QFile::encodeName(storePath)));
    // Unwatched stores are never reported as changed.
    if (found == watchedFiles().end())
        return false;
    if (found->second.refused)
        return true;
    const std::optional<StoreFileState> now = StoreFileState::of(storePath);
    // A path that leads to no file, or to another file, counts as unchanged; only the known file
    // with a different state is a change.
    return now && now->file == found->second.known.file && *now != found->second.known;
}
