/*
 * Mounts a tmpfs of a given size on a temporary folder and fills it with one filler file to make
 * the disk full. free() deletes that file, makeReadOnly() remounts the folder read-only, and the
 * destructor detaches the mount.
 */
#include "Support/TinyFileSystem.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const char fillerName[] = "filler";

} // namespace

TinyFileSystem::TinyFileSystem(int kilobytes)
{
    if (!m_dir.isValid())
        return;
    // For example, 1024 gives "size=1024k,mode=0755", a one-megabyte limit.
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                        options.constData()) == 0;
}

TinyFileSystem::~TinyFileSystem()
{
    // This only unmounts a mount it made. MNT_DETACH lets the unmount go through even with files
    // still open, before the folder itself is removed.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void TinyFileSystem::fill()
{
    const QByteArray name = QFile::encodeName(filePath(QString::fromLatin1(fillerName)));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(512, 'x');
    // Whole 512-byte blocks go in until a write makes no progress. Then single bytes take the
    // remainder that is smaller than a block.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
    // The last partial block, byte by byte.
    while (::write(fd, "x", 1) > 0) { }
    ::close(fd);
}

bool TinyFileSystem::makeReadOnly()
{
    // This stops early when nothing was mounted, so a plain folder is never remounted.
    return m_mounted &&
        ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void TinyFileSystem::free()
{
    QFile::remove(filePath(QString::fromLatin1(fillerName)));
}
