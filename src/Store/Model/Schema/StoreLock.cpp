#include "Store/Model/Schema/StoreLock.h"

#include "Base/AppLanguage.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Failures that are no error number of the system.
constexpr int noStorePath = -1;
constexpr int notRegularFile = -2;
constexpr int keptBeingReplaced = -3;
constexpr int linkToNothing = -4;

} // namespace

StoreLock::StoreLock(const QString &storePath)
    : m_path(storePath.isEmpty() ? QString() : lockPath(storePath))
{
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString StoreLock::lockPath(const QString &storePath)
{
    return storePath + QStringLiteral(".lock");
}

int StoreLock::openFile()
{
    const QByteArray native = QFile::encodeName(m_path);
    // Never blocks on a FIFO in the file's place, never takes a terminal.
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | flags, 0600);
    if (fd >= 0 || errno == EISDIR)
        return fd;
    const int first = errno;
    // A file opened only for reading locks all the same: the lock of a
    // store in a folder or on a disk that takes no writes still holds.
    fd = ::open(native.constData(), O_RDONLY | flags);
    if (fd >= 0)
        return fd;
    // The user's own file whose permissions were taken away is the user's
    // to open again.
    struct stat st;
    if (errno == EACCES && ::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && ::chmod(native.constData(), 0600) == 0) {
        fd = ::open(native.constData(), O_RDWR | flags);
        if (fd >= 0)
            return fd;
    }
    errno = first;
    return -1;
}

StoreLock::State StoreLock::tryLock()
{
    if (m_fd >= 0)
        return State::held;
    if (m_path.isEmpty()) {
        m_failure = noStorePath;
        return State::unavailable;
    }
    const QByteArray native = QFile::encodeName(m_path);
    // The file is never removed by a holder; one removed or replaced from
    // outside between the open and the lock is opened again, since only
    // the lock of the file now at the path keeps other launches out.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = openFile();
        if (fd < 0) {
            m_failure = errno;
            // A link whose target's folder is missing: the lock file's own
            // folder is there, so say what the entry is.
            struct stat entry;
            if (m_failure == ENOENT && ::lstat(native.constData(), &entry) == 0 &&
                S_ISLNK(entry.st_mode)) {
                m_failure = linkToNothing;
                m_linkTarget = QFileInfo(m_path).symLinkTarget();
            }
            return State::unavailable;
        }
        struct stat opened;
        const bool seen = ::fstat(fd, &opened) == 0;
        if (!seen || !S_ISREG(opened.st_mode)) {
            m_failure = seen ? notRegularFile : errno;
            ::close(fd);
            return State::unavailable;
        }
        int locked;
        do
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int number = errno;
            ::close(fd);
            if (number == EWOULDBLOCK)
                return State::heldElsewhere;
            m_failure = number;
            return State::unavailable;
        }
        struct stat named;
        if (::stat(native.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            m_fd = fd;
            return State::held;
        }
        ::close(fd);
    }
    m_failure = keptBeingReplaced;
    return State::unavailable;
}

QString StoreLock::unavailableReason() const
{
    switch (m_failure) {
    case noStorePath:
        return AppLanguage::pick(QStringLiteral("system nie wskazuje folderu na dane programów"),
                                 QStringLiteral("the system names no folder for application data"));
    case notRegularFile:
    case ENXIO: // a socket, or a device without its driver
    case ENODEV:
        return AppLanguage::pick(
            QStringLiteral("w jego miejscu jest coś innego niż zwykły plik"),
            QStringLiteral("something other than a regular file is in its place"));
    case linkToNothing:
        return AppLanguage::pick(
                   QStringLiteral("to dowiązanie do nieistniejącej ścieżki „%1”"),
                   QStringLiteral("it is a link to “%1”, a path that does not exist"))
            .arg(m_linkTarget);
    case keptBeingReplaced:
        return AppLanguage::pick(QStringLiteral("inny program wciąż go zastępuje"),
                                 QStringLiteral("another program keeps replacing it"));
    case EISDIR:
        return AppLanguage::pick(QStringLiteral("w jego miejscu jest folder"),
                                 QStringLiteral("a folder is in its place"));
    case EACCES:
    case EPERM:
        return AppLanguage::pick(QStringLiteral("brak uprawnień"),
                                 QStringLiteral("permission denied"));
    case EROFS:
        return AppLanguage::pick(QStringLiteral("dysk jest tylko do odczytu"),
                                 QStringLiteral("the disk is read-only"));
    case ENOSPC:
    case EDQUOT:
        return AppLanguage::pick(QStringLiteral("brak miejsca na dysku"),
                                 QStringLiteral("the disk is full"));
    case ENOENT:
    case ENOTDIR:
        return AppLanguage::pick(QStringLiteral("jego folder nie istnieje"),
                                 QStringLiteral("its folder does not exist"));
    case ENOLCK:
    case EINVAL:
    case EOPNOTSUPP:
        return AppLanguage::pick(QStringLiteral("system plików nie obsługuje blokad"),
                                 QStringLiteral("the file system does not support locks"));
    default:
        return QString::fromLocal8Bit(std::strerror(m_failure));
    }
}
