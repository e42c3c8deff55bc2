#pragma once

#include <QByteArray>
#include <QString>

// Writes a user's file (a note's file on disk, a theme, an export) whole or
// not at all, as AtomicFileWriter does, and says why it did not in the
// interface language: something that is not a regular file at the path (a
// folder, a FIFO, a device, a socket) is refused and named, as is a file
// its mode bits keep from being written; the system's refusals are named
// by their cause (FileFailureText), and its own words go to the log.
namespace UserFileWriter {

// True when the file now holds exactly the bytes; otherwise false with the
// reason in `reason` when it is given.
bool write(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

} // namespace UserFileWriter
