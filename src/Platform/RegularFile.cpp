/*
 * Opens the path read-only and without blocking, then checks its type and size on the open
 * descriptor before reading it in 64 KiB chunks to end of file. Any failure sets failure, plus
 * errno where the system gave one, and leaves bytes empty.
 */
#include "Platform/RegularFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

Contents read(const QString &path, qint64 maxBytes, Links links)
{
    Contents contents;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; with Links::refuse,
    // O_NOFOLLOW makes the open fail when the path itself is a link.
    const int fd = ::open(native.constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                              (links == Links::refuse ? O_NOFOLLOW : 0));
    if (fd < 0) {
        contents.failure = Failure::unreadable;
        contents.errorNumber = errno;
        return contents;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        contents.failure = Failure::unreadable;
        contents.errorNumber = errno;
    } else if (!S_ISREG(st.st_mode)) {
        contents.failure = Failure::notRegularFile;
    } else if (st.st_size > maxBytes) {
        contents.failure = Failure::tooLarge;
    } else {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                contents.failure = Failure::unreadable;
                contents.errorNumber = errno;
                break;
            }
            if (n == 0)
                break;
            contents.bytes.append(buffer, qsizetype(n));
            // The file can grow after fstat, so the bound is checked again as bytes arrive; since
            // the check follows append, up to one buffer past maxBytes is held until cleared.
            if (contents.bytes.size() > maxBytes) {
                contents.failure = Failure::tooLarge;
                break;
            }
        }
    }
    ::close(fd);
    if (!contents.ok())
        contents.bytes.clear();
    return contents;
}

} // namespace RegularFile
