#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>

// Which file a path leads to: its device and inode. Two looks at one path
// that give different identities saw two different files, as when another
// file was moved into the path's place meanwhile.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    // The file the path leads to now (links followed); nothing when there
    // is none.
    static std::optional<FileIdentity> of(const QString &path);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
