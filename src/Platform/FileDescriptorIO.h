#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

// The small steps of writing a file through its descriptor that every
// writer of user files needs, each checked.
namespace FileDescriptorIO {

// The system's text for an error number (in English).
QString errorText(int number);

// Writes all bytes at the offset, going on after interruptions and short
// writes; false with errno set when the system refused.
bool writeAll(int fd, QByteArrayView bytes, off_t offset);

// Reads exactly `size` bytes from the offset into `bytes`; false with
// errno set when the system refused or the file ended first.
bool readExactly(int fd, qsizetype size, off_t offset, QByteArray &bytes);

} // namespace FileDescriptorIO
