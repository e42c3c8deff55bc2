/*
 * Converts stored integer codes to sync statuses and gives each status a label in the interface
 * language.
 */
#include "Store/Model/SyncStatus.h"

#include "Base/AppLanguage.h"
#include "Base/RawValueTable.h"

namespace SyncStatusValues {

// Built on the first call; only the three listed codes map to a status.
std::optional<SyncStatus> fromRawValue(int rawValue)
{
    static const RawValueTable<SyncStatus, int> rows{
        {SyncStatus::synced, 0},
        {SyncStatus::pending, 1},
        {SyncStatus::conflict, 2},
    };
    return rows.fromRawValue(rawValue);
}

QString displayName(SyncStatus status)
{
    switch (status) {
    case SyncStatus::synced:
        return AppLanguage::pick(QStringLiteral("Zsynchronizowana"), QStringLiteral("Synced"));
    case SyncStatus::pending:
        // Pending, and any value outside the enum, get the local-only label after the switch.
        break;
    case SyncStatus::conflict:
        return AppLanguage::pick(QStringLiteral("Konflikt"), QStringLiteral("Conflict"));
    }
    return AppLanguage::pick(QStringLiteral("Tylko lokalnie"), QStringLiteral("Local Only"));
}

} // namespace SyncStatusValues
