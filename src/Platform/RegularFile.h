#pragma once

#include <QByteArray>
#include <QString>

// Reading a file named by a user or found in a folder the user fills: only
// a regular file is read, never a FIFO, a device or a socket (nor a link to
// one), and never more than a bound. The file is opened without blocking
// and checked on the open descriptor, so a file swapped for another kind
// after a check still cannot stall the caller, and one that grows while it
// is read is refused at the bound.
namespace RegularFile {

enum class Failure {
    none,
    // Could not be opened or read; errorNumber tells why.
    unreadable,
    notRegularFile,
    tooLarge,
};

struct Contents
{
    QByteArray bytes;
    Failure failure = Failure::none;
    int errorNumber = 0;

    bool ok() const { return failure == Failure::none; }
};

// Whether a symbolic link at the path itself is followed (a file the user
// named may be one) or refused as unreadable (a file we track is read only
// where it stands).
enum class Links { follow, refuse };

Contents read(const QString &path, qint64 maxBytes, Links links = Links::follow);

} // namespace RegularFile
