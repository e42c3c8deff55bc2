#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// A note's synchronisation code, stored as a 16-bit number. Every change made
// by the program sets pending; nothing here sets synced or conflict.
enum class SyncStatus : std::int16_t {
    synced = 0,
    pending = 1,
    conflict = 2,
};

namespace SyncStatusValues {

// Exactly 0, 1 and 2; no value otherwise.
std::optional<SyncStatus> fromRawValue(int rawValue);
inline std::int16_t rawValue(SyncStatus status)
{
    return std::int16_t(status);
}
// The label in the current interface language.
QString displayName(SyncStatus status);

} // namespace SyncStatusValues
