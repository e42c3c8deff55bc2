#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Writes new bytes into an existing regular file itself, where putting a
// new file in its place would change more than the text: the file's other
// hard links would keep the old text, another user's file would become the
// program's, a folder that is sticky or not writable would refuse the
// rename. The file keeps its inode, links, owner, group and mode.
//
// Before a byte of the old text is overwritten, the room the new bytes
// need beyond the old ones is claimed, so a full disk refuses the save with
// the file as it was. The new bytes are written and flushed, then the file
// is cut to their length and flushed again; when writing or the first flush
// fails, the old bytes the new ones covered are put back. Only a file
// that is still the one seen (same device and inode, a regular file, not a
// link) is written.
namespace InPlaceFileWriter {

// True when the file now holds exactly the bytes; otherwise false with
// the reason (in English, from the system) in `error` and the system's
// errno in `errorNumber` (0 when the file was replaced while it was being
// written) when they are given.
bool write(const QString &path, const QByteArray &bytes, quint64 device, quint64 inode,
           QString *error = nullptr, int *errorNumber = nullptr);

} // namespace InPlaceFileWriter
