#include "Store/Model/Schema/StaleLogCheck.h"

#include "Base/Log.h"
#include "Store/Sqlite/CheckpointRecord.h"
#include "Store/Sqlite/StoreFileState.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A log's header is 32 bytes; its pages follow.
constexpr qint64 headerBytes = 32;

bool isLogHeader(const QByteArray &header)
{
    // The magic number, big-endian, for either byte order of checksums.
    return header.size() == 4 && uchar(header[0]) == 0x37 && uchar(header[1]) == 0x7f &&
        uchar(header[2]) == 0x06 && (uchar(header[3]) == 0x82 || uchar(header[3]) == 0x83);
}

// Whether another process has the store open: each connection holds a
// shared lock on this byte of the index while it lives.
bool inUse(const QString &indexPath)
{
    constexpr off_t liveConnectionByte = 128;
    // Without blocking: a FIFO in the index's place would hold the launch.
    const int fd =
        ::open(QFile::encodeName(indexPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = liveConnectionByte;
    probe.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

QString StaleLogCheck::setAsideName(const QString &logPath, const QString &stamp)
{
    // SQLite opens only "<store>-wal" and "<store>-shm" beside a store.
    return logPath + QStringLiteral(".set-aside-") + stamp;
}

StaleLogCheck::Outcome StaleLogCheck::run(const QString &storePath, const QString &stamp)
{
    const QString logPath = storePath + QStringLiteral("-wal");
    const QString indexPath = storePath + QStringLiteral("-shm");
    Outcome kept;
    struct stat log;
    // Something other than a regular file is left to the store's opening,
    // which names it.
    if (::lstat(QFile::encodeName(logPath).constData(), &log) != 0 || !S_ISREG(log.st_mode) ||
        log.st_size <= headerBytes)
        return kept;
    QFile logFile(logPath);
    if (!logFile.open(QIODevice::ReadOnly) || !isLogHeader(logFile.read(4)))
        return kept;
    logFile.close();
    // A log that is not the file the program wrote was put there with the
    // store, by whoever put the store there.
    const std::optional<CheckpointRecord> record = CheckpointRecord::read(storePath);
    if (!record || !record->log || FileIdentity::of(logPath) != record->log ||
        record->describes(StoreFileState::of(storePath)))
        return kept;
    if (inUse(indexPath)) {
        Log::line(QStringLiteral("The notes store's log was written for another file, but "
                                 "another program has the store open; the log is kept: ") +
                  logPath);
        return kept;
    }

    const QString aside = setAsideName(logPath, stamp);
    if (::rename(QFile::encodeName(logPath).constData(), QFile::encodeName(aside).constData()) !=
        0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        Log::line(QStringLiteral("The notes store's log was written for another file and could "
                                 "not be set aside (%1): ")
                      .arg(error) +
                  logPath);
        return {Verdict::stuck, logPath, error};
    }
    // The index only describes the log; opening the store builds its own.
    struct stat index;
    if (::lstat(QFile::encodeName(indexPath).constData(), &index) == 0 && S_ISREG(index.st_mode))
        QFile::remove(indexPath);
    // It described another file; opening the store records this one.
    CheckpointRecord::remove(storePath);
    Log::line(QStringLiteral("The notes store's log was written for another file than the one "
                             "now at %1 (put in its place after the program last ended); it "
                             "was set aside, not applied, as ")
                  .arg(storePath) +
              aside);
    return {Verdict::setAside, aside, QString()};
}
