#include "Platform/AtomicFileWriter.h"

#include "Platform/FileDescriptorIO.h"
#include "Platform/InPlaceFileWriter.h"
#include "Platform/SaveTemporaries.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace AtomicFileWriter {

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

bool modePermitsWriting(const struct stat &st)
{
    const uid_t user = ::geteuid();
    if (user == st.st_uid)
        return (st.st_mode & S_IWUSR) != 0;
    // Root passes every permission check of the system; it still must not
    // write a file that nobody is allowed to write.
    if (user == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return true; // the system's own check decides
}

// Whether a new file renamed over the old one would change it beyond its
// text: split it from its other names, make another user's file ours, or
// be refused by a folder that takes no new file (the rename in a sticky
// folder, of a file not ours, is one).
bool mustWriteInPlace(const struct stat &old, const QByteArray &folder)
{
    return old.st_nlink > 1 || old.st_uid != ::geteuid() ||
        ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0;
}

enum class Outcome { written, failed, writeInPlace };

Outcome replaceByRename(const QString &path, const QByteArray &bytes, const struct stat *old,
                        QString *error, int *errorNumber)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // A new file gets the usual permissions (0666 less the umask), as the
    // system gives them on creation; an existing one keeps its own below.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder + '/' +
            QFile::encodeName(SaveTemporaries::nameFor(info.fileName(),
                                                       QRandomGenerator::global()->generate()));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) {
            failWith(error, errorNumber, errno);
            return Outcome::failed;
        }
    }
    const auto abandon = [&](int number) {
        ::close(fd);
        ::unlink(temporary.constData());
        failWith(error, errorNumber, number);
        return Outcome::failed;
    };

    if (old) {
        struct stat made;
        if (::fstat(fd, &made) != 0)
            return abandon(errno);
        if (made.st_gid != old->st_gid && ::fchown(fd, uid_t(-1), old->st_gid) != 0) {
            // The group we may not give: the old file keeps it in place.
            ::close(fd);
            ::unlink(temporary.constData());
            return Outcome::writeInPlace;
        }
        if (::fchmod(fd, old->st_mode & 0777) != 0)
            return abandon(errno);
    }

    if (!FileDescriptorIO::writeAll(fd, bytes, 0))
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
    if (::close(fd) != 0) {
        const int number = errno;
        ::unlink(temporary.constData());
        failWith(error, errorNumber, number);
        return Outcome::failed;
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int number = errno;
        ::unlink(temporary.constData());
        failWith(error, errorNumber, number);
        return Outcome::failed;
    }
    // The rename reaches the disk with its folder: flushed, a crash after
    // a save reported done cannot bring the old text back. The file is in
    // place either way, so a failure here is not one of the save.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return Outcome::written;
}

} // namespace

bool permitsWriting(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return true;
    if (!S_ISREG(st.st_mode))
        return true; // a link is replaced, not written; write() refuses the rest
    if (!modePermitsWriting(st))
        return false;
    return ::geteuid() == 0 || st.st_uid == ::geteuid() ||
        ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool write(const QString &path, const QByteArray &bytes, QString *error, Failure *failure,
           int *errorNumber)
{
    if (errorNumber)
        *errorNumber = 0;
    if (failure)
        *failure = Failure::system;
    const auto refuse = [&](Failure kind, const QString &reason) {
        if (failure)
            *failure = kind;
        return fail(error, reason);
    };
    const QByteArray target = QFile::encodeName(path);
    struct stat old;
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        return refuse(Failure::notRegularFile, QStringLiteral("not a regular file"));
    const bool hadFile = exists && S_ISREG(old.st_mode);
    if (hadFile && !permitsWriting(path))
        return refuse(Failure::readOnly, QStringLiteral("the file is read-only"));

    SaveTemporaries::removeLeftovers(path);

    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    Outcome outcome = Outcome::writeInPlace;
    if (!hadFile || !mustWriteInPlace(old, folder))
        outcome = replaceByRename(path, bytes, hadFile ? &old : nullptr, error, errorNumber);
    if (outcome == Outcome::writeInPlace) {
        outcome = InPlaceFileWriter::write(path, bytes, quint64(old.st_dev), quint64(old.st_ino),
                                           error, errorNumber)
            ? Outcome::written
            : Outcome::failed;
    }
    if (outcome == Outcome::written && failure)
        *failure = Failure::none;
    return outcome == Outcome::written;
}

} // namespace AtomicFileWriter
