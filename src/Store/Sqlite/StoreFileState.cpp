/*
 * Reads with stat() the file a path leads to, links followed: its device and inode, size and
 * modification time; nothing when stat fails.
 */
#include "Store/Sqlite/StoreFileState.h"

#include <QFile>

#include <sys/stat.h>

std::optional<StoreFileState> StoreFileState::of(const QString &path)
{
    return ofEncoded(QFile::encodeName(path));
}

std::optional<StoreFileState> StoreFileState::ofEncoded(const QByteArray &path)
{
    struct stat file;
    if (::stat(path.constData(), &file) != 0)
        return std::nullopt;
    StoreFileState state;
    state.file = FileIdentity{file.st_dev, file.st_ino};
    state.size = file.st_size;
    // Seconds are widened before the multiply, so 5 s and 250 ns give 5000000250.
    state.modifiedNanoseconds =
        std::int64_t(file.st_mtim.tv_sec) * 1000000000 + file.st_mtim.tv_nsec;
    return state;
}
