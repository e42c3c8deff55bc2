#include "Store/Model/SyncStatus.h"

#include "Base/AppLanguage.h"

namespace SyncStatusValues {

std::optional<SyncStatus> fromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0:
        return SyncStatus::synced;
    case 1:
        return SyncStatus::pending;
    case 2:
        return SyncStatus::conflict;
    default:
        return std::nullopt;
    }
}

QString displayName(SyncStatus status)
{
    switch (status) {
    case SyncStatus::synced:
        return AppLanguage::pick(QStringLiteral("Zsynchronizowana"), QStringLiteral("Synced"));
    case SyncStatus::pending:
        break;
    case SyncStatus::conflict:
        return AppLanguage::pick(QStringLiteral("Konflikt"), QStringLiteral("Conflict"));
    }
    return AppLanguage::pick(QStringLiteral("Tylko lokalnie"), QStringLiteral("Local Only"));
}

} // namespace SyncStatusValues
