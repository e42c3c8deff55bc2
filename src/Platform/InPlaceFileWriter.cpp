#include "Platform/InPlaceFileWriter.h"

#include "Platform/FileDescriptorIO.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace InPlaceFileWriter {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool failWith(QString *error, int *errorNumber, int number)
{
    if (errorNumber)
        *errorNumber = number;
    return fail(error, FileDescriptorIO::errorText(number));
}

// Puts the old bytes back over the start of the file and its old length,
// after a write that did not go through. Best effort: the write's own
// error is what the caller reports.
void restore(int fd, const QByteArray &oldStart, off_t oldSize)
{
    if (FileDescriptorIO::writeAll(fd, oldStart, 0) && ::ftruncate(fd, oldSize) == 0)
        ::fsync(fd);
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, quint64 device, quint64 inode,
           QString *error, int *errorNumber)
{
    const QByteArray native = QFile::encodeName(path);
    // Not blocking on a FIFO, never through a link, whatever took the
    // file's place since it was seen.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(native.constData(), O_RDWR | flags);
    bool canRestore = true;
    if (fd < 0 && errno == EACCES) {
        // A file we may write but not read: written all the same, without
        // the old bytes to put back should the write fail.
        fd = ::open(native.constData(), O_WRONLY | flags);
        canRestore = false;
    }
    if (fd < 0)
        return failWith(error, errorNumber, errno);
    const auto abandon = [&](int number) {
        ::close(fd);
        return failWith(error, errorNumber, number);
    };

    struct stat st;
    if (::fstat(fd, &st) != 0)
        return abandon(errno);
    if (!S_ISREG(st.st_mode) || quint64(st.st_dev) != device || quint64(st.st_ino) != inode) {
        ::close(fd);
        if (errorNumber)
            *errorNumber = 0;
        return fail(error, QStringLiteral("the file was replaced while it was being saved"));
    }
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(bytes.size());

    QByteArray oldStart;
    if (canRestore &&
        !FileDescriptorIO::readExactly(fd, qsizetype(std::min(oldSize, newSize)), 0, oldStart))
        return abandon(errno);

    // Claims the blocks the new bytes need, keeping the file's length: on a
    // full disk this fails before anything is overwritten. A file system
    // that cannot claim ahead is written without.
    if (newSize > oldSize && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return abandon(errno);

    if (!FileDescriptorIO::writeAll(fd, bytes, 0) || ::fsync(fd) != 0) {
        const int number = errno;
        if (canRestore)
            restore(fd, oldStart, oldSize);
        return abandon(number);
    }
    // The old text's tail goes only once the new text is safely in.
    if (oldSize > newSize && (::ftruncate(fd, newSize) != 0 || ::fsync(fd) != 0))
        return abandon(errno);
    if (::fstat(fd, &st) != 0)
        return abandon(errno);
    if (st.st_size != newSize)
        return abandon(EIO);
    if (::close(fd) != 0)
        return failWith(error, errorNumber, errno);
    return true;
}

} // namespace InPlaceFileWriter
