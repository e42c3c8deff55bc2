#pragma once

#include "Store/Sqlite/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Which file a path leads to and how it was last written: its identity,
// size and modification time (in nanoseconds). The program's own copies of
// the log into the store change size and time too, so it takes the state
// afresh after each of them; a state that changed in between means another
// program wrote to the file, or put another one in its place.
struct StoreFileState
{
    FileIdentity file;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    // The file the path leads to now (links followed); nothing when there
    // is none.
    static std::optional<StoreFileState> of(const QString &path);
    // The same for a path already in the file system's encoding.
    static std::optional<StoreFileState> ofEncoded(const QByteArray &path);

    friend bool operator==(const StoreFileState &, const StoreFileState &) = default;
};
