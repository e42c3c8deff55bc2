#include "Store/Model/Schema/StoreLoadError.h"

StoreLoadError::StoreLoadError(const QString &cause)
    : AppError(QStringLiteral("Core Data store failed to load: ") + cause)
    , m_cause(cause)
{
}
