#include "Store/Bookmarks/BookmarkManager.h"

#include "Base/Log.h"
#include "Platform/StrictUtf8.h"
#include "Store/Bookmarks/BookmarkDataError.h"
#include "Store/Bookmarks/BookmarkError.h"

#include <QDataStream>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 magic = 0x51464246; // "QFBF"
constexpr quint16 currentVersion = 1;

struct BookmarkRecord
{
    QString path;
    FileFingerprint file;
};

bool statPath(const QString &path, struct stat &st)
{
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &st) == 0;
}

qint64 modificationNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
}

QByteArray encode(const BookmarkRecord &record)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::BigEndian);
    const QByteArray path = record.path.toUtf8();
    out << magic << currentVersion << record.file.device << record.file.inode
        << record.file.modifiedNs << quint32(path.size());
    out.writeRawData(path.constData(), int(path.size()));
    return data;
}

// Reads a record of ours defensively: size, marker, version, every field
// and the exact length must check out, and the path must be absolute,
// valid UTF-8 without NUL.
BookmarkRecord decode(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > BookmarkManager::maxDataSize)
        throw BookmarkDataError::notABookmark();

    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 marker = 0;
    quint16 version = 0;
    BookmarkRecord record;
    quint32 pathSize = 0;
    in >> marker >> version >> record.file.device >> record.file.inode >> record.file.modifiedNs >>
        pathSize;
    if (in.status() != QDataStream::Ok || marker != magic || version != currentVersion)
        throw BookmarkDataError::notABookmark();
    if (pathSize == 0 || qsizetype(pathSize) != data.size() - qsizetype(in.device()->pos()))
        throw BookmarkDataError::notABookmark();

    const QByteArray pathBytes = data.right(pathSize);
    const std::optional<QString> path = StrictUtf8::decode(pathBytes);
    if (!path || path->contains(QChar(0)) || !path->startsWith(u'/'))
        throw BookmarkDataError::notABookmark();
    record.path = *path;
    return record;
}

} // namespace

QByteArray BookmarkManager::makeBookmarkData(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    struct stat st;
    if (canonical.isEmpty() || !statPath(canonical, st))
        throw BookmarkDataError::fileNotFound(path);

    return bookmarkDataFor(canonical, {quint64(st.st_dev), quint64(st.st_ino), modificationNs(st)});
}

QByteArray BookmarkManager::bookmarkDataFor(const QString &canonicalPath,
                                            const FileFingerprint &fingerprint)
{
    return encode({canonicalPath, fingerprint});
}

FileFingerprint BookmarkManager::recordedFingerprint(const QByteArray &bookmarkData)
{
    return decode(bookmarkData).file;
}

BookmarkAccess BookmarkManager::resolve(const QByteArray &bookmarkData, bool *isStale)
{
    const BookmarkRecord record = decode(bookmarkData);
    struct stat st;
    if (!statPath(record.path, st))
        throw BookmarkDataError::fileNotFound(record.path);
    const bool stale =
        quint64(st.st_dev) != record.file.device || quint64(st.st_ino) != record.file.inode;

    // Starting access: the path must be a regular file we may read. A
    // directory, a FIFO or a device is refused, so no caller blocks on it.
    const QByteArray native = QFile::encodeName(record.path);
    if (!S_ISREG(st.st_mode) || ::access(native.constData(), R_OK) != 0)
        throw BookmarkError::accessDenied(record.path);

    // The path leads to another file than the one bookmarked. That is
    // normal after another program saved the file by renaming a new copy
    // over it, but not when the path now runs through a link that was not
    // there (a file or folder replaced by a link to, say, /etc/shadow).
    if (stale && QFileInfo(record.path).canonicalFilePath() != record.path)
        throw BookmarkError::accessDenied(record.path);

    if (isStale)
        *isStale = stale;
    if (stale)
        Log::line(QStringLiteral("[BookmarkManager] Bookmark is stale for: ") + record.path);
    return BookmarkAccess(record.path);
}
