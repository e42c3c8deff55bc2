/*
 * Creates a Unix-domain socket file at a path by binding a stream socket there and closing it at
 * once, which leaves the file behind. Returns false when the path is too long or when socket() or
 * bind() fails.
 */
#include "Support/SocketFile.h"

#include <QFile>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace SocketFile {

bool make(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    // The path must leave room for a terminating zero, which the zero-initialised address
    // supplies.
    if (size_t(native.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace SocketFile
