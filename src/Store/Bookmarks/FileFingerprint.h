#pragma once

#include <QtGlobal>

// Which file a path held at one moment, and how it stood then: its device,
// its inode and its modification time. A file rewritten in place keeps its
// device and inode and gets a new time; a file saved by renaming a new copy
// over it gets a new inode.
struct FileFingerprint
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;

    friend bool operator==(const FileFingerprint &, const FileFingerprint &) = default;
};
