#include "Platform/AtomicFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace AtomicFileWriter {

namespace {

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool modePermitsWriting(const struct stat &st)
{
    const uid_t user = ::geteuid();
    if (user == st.st_uid)
        return (st.st_mode & S_IWUSR) != 0;
    // Root passes every permission check of the system; it still must not
    // write a file that nobody is allowed to write.
    if (user == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return true; // the system's own check (the rename's folder) decides
}

// Writes all bytes to the descriptor, going on after interruptions and
// short writes; false with errno set when the system refused.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

bool permitsWriting(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return true;
    if (!S_ISREG(st.st_mode))
        return true; // a link or other entry is replaced, not written
    if (!modePermitsWriting(st))
        return false;
    return ::geteuid() == 0 || st.st_uid == ::geteuid() ||
        ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old;
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(error, systemError(EISDIR));
    const bool hadFile = exists && S_ISREG(old.st_mode);
    if (hadFile && !permitsWriting(path))
        return fail(error, QStringLiteral("the file is read-only"));

    // A new file gets the usual permissions (0666 less the umask), as the
    // system gives them on creation; an existing one keeps its own below.
    const QFileInfo info(path);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // The name's start only tells a person whose file it is; a long name
        // in full would make the temporary one too long for the folder.
        temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                      info.fileName().left(32) + u'.' +
                                      QString::number(QRandomGenerator::global()->generate(), 36));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            return fail(error, systemError(errno));
    }

    const auto abandon = [&](int number) {
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(error, systemError(number));
    };

    if (!writeAll(fd, bytes))
        return abandon(errno);
    // Space on some file systems is only claimed when the data reaches the
    // disk: the flush must succeed before the old file is given up.
    if (::fsync(fd) != 0)
        return abandon(errno);
    struct stat written;
    if (::fstat(fd, &written) != 0)
        return abandon(errno);
    if (written.st_size != off_t(bytes.size()))
        return abandon(EIO);

    if (hadFile && ::fchmod(fd, old.st_mode & 0777) != 0)
        return abandon(errno);
    if (hadFile && ::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) {
        // Root keeps the file its owner's; a failure here loses nothing.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (::close(fd) != 0) {
        const int number = errno;
        ::unlink(temporary.constData());
        return fail(error, systemError(number));
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int number = errno;
        ::unlink(temporary.constData());
        return fail(error, systemError(number));
    }
    // The rename reaches the disk with its folder: flushed, a crash after
    // a save reported done cannot bring the old text back. The file is in
    // place either way, so a failure here is not one of the save.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace AtomicFileWriter
