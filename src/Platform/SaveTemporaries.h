#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The hidden files a save writes beside the file it replaces, before the
// rename puts them in its place: "." + the file's name + the program's
// mark ".qel-folian-save-" + seven letters or digits, such as
// ".plan.md.qel-folian-save-0k3x9qa". A save that is cut short (the program
// killed, the machine off) leaves one behind, with a copy of the note in
// it; the next save of the same file removes it. Only names with the mark
// are ever removed: the user's own ".plan.md.archive" or ".plan.md.backup1"
// look alike without it.
//
// A name too long to carry the marks is cut, and a short hash of the whole
// name keeps it apart from the files whose names start alike.
namespace SaveTemporaries {

// The temporary's name (no folder) for a file name, with a random number.
QString nameFor(const QString &fileName, quint32 random);

// Removes from the file's folder the temporaries that saves of this file
// left: only entries named as nameFor() names them for this file (the
// program's mark included), regular
// files (not links) owned by the user the program runs as, and never the
// file itself. Anything that cannot be removed stays; nothing is reported.
void removeLeftovers(const QString &path);

} // namespace SaveTemporaries
