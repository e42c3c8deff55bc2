#pragma once

#include <QByteArray>
#include <QString>

// Writes a user's file whole or not at all. The bytes go to a new file
// beside the target; every write, the flush to disk and the size of what
// was written are checked before the new file is renamed over the old one.
// Any failure (a full disk, a size limit, a folder we may not write in)
// removes the new file and leaves the old one exactly as it was.
//
// Qt's own safe-save class cannot be trusted with this on Qt 6.4: a small
// buffered write whose flush fails for lack of space is still committed,
// and the user's file ends up empty while the save reports success.
//
// A file without write permission is refused, whoever runs the program: as
// root the system would let the rename replace it, so the mode bits are
// checked here. The new file keeps the old one's permissions and group. A
// symbolic link at the target is replaced, never written through. Anything
// else that is not a regular file (a folder, a FIFO, a device, a socket)
// is refused and left as it is: a new file in its place would take the
// place of something the user never meant to be a note or an export.
//
// Where a new file renamed over the old one would not keep it as it is,
// the old file is written in place instead (InPlaceFileWriter, with the
// same checks and flushes): a file with other hard links, a file of
// another user (root's saves included), a file whose group the new one
// cannot take, and a file in a folder that takes no new file.
//
// Each write first removes what earlier saves of the same file left
// behind when they were cut short (SaveTemporaries).
namespace AtomicFileWriter {

// Why a write did not happen.
enum class Failure {
    none,
    // A folder, FIFO, device or socket at the path.
    notRegularFile,
    // A file that its mode bits keep from being written.
    readOnly,
    // The system refused; the error text says why.
    system,
};

// True when the file now holds exactly the bytes; otherwise false with the
// reason (in English) in `error`, its kind in `failure` and, for a system
// failure, the system's errno in `errorNumber` (0 when the file was
// replaced while it was being written in place) when they are given.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr,
           Failure *failure = nullptr, int *errorNumber = nullptr);

// Whether the mode bits of an existing file allow the program to write it
// (root included); true for a path where no file exists yet.
bool permitsWriting(const QString &path);

} // namespace AtomicFileWriter
