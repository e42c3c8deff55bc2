#include "Platform/FileDescriptorIO.h"

#include <QByteArray>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace FileDescriptorIO {

QString errorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

namespace {

// Moves all `size` bytes by the call (pread or pwrite) from the offset,
// going on after interruptions and short transfers; false with errno set
// when the system refused or no byte moved.
template <typename Data, typename Transfer>
bool transferAll(Data *data, qsizetype size, off_t offset, Transfer transfer)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = transfer(data + done, size_t(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool writeAll(int fd, QByteArrayView bytes, off_t offset)
{
    return transferAll(
        bytes.data(), bytes.size(), offset,
        [fd](const char *data, size_t count, off_t at) { return ::pwrite(fd, data, count, at); });
}

bool readExactly(int fd, qsizetype size, off_t offset, QByteArray &bytes)
{
    bytes.resize(size);
    return transferAll(bytes.data(), size, offset, [fd](char *data, size_t count, off_t at) {
        return ::pread(fd, data, count, at);
    });
}

} // namespace FileDescriptorIO
