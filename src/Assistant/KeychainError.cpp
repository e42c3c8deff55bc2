/*
 * Uses the keyring's trimmed reason as the message, or for a blank reason with status 5, "Failed
 * to save to Keychain (status: 5)".
 */
#include "Assistant/KeychainError.h"

namespace {

QString describe(int status, const QString &reason)
{
    if (!reason.trimmed().isEmpty())
        return reason.trimmed();
    return QStringLiteral("Failed to save to Keychain (status: %1)").arg(status);
}

} // namespace

KeychainError::KeychainError(int status, const QString &reason)
    : AppError(describe(status, reason))
    , m_status(status)
{
}
