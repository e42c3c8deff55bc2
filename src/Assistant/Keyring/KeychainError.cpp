/*
 * Sorts a keyring failure into unavailable, locked, cancelled or other, from its status code and
 * the words of its reason. The constructor classifies twice with the same inputs: once for the
 * user-facing message in the program's language and once for the stored kind. It keeps the
 * keyring's reason apart, trimmed, or a status sentence when the reason is blank.
 */
#include "Assistant/Keyring/KeychainError.h"

#include "Base/AppLanguage.h"

#include <qt6keychain/keychain.h>

namespace {

QString rawReason(int status, const QString &reason)
{
    if (!reason.trimmed().isEmpty())
        return reason.trimmed();
    return QStringLiteral("Failed to save to Keychain (status: %1)").arg(status);
}

bool mentions(const QString &text, const char *const *words)
{
    // The list ends at its null entry; a case-insensitive substring anywhere in the reason counts
    // as a mention.
    for (; *words; ++words) {
        if (text.contains(QLatin1String(*words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

KeychainError::KeychainError(int status, const QString &reason)
    : AppError(describe(classify(status, reason)))
    , m_status(status)
    , m_kind(classify(status, reason))
    , m_reason(rawReason(status, reason))
{
}

KeychainError::Kind KeychainError::classify(int status, const QString &reason)
{
    // The secret service's words for the same states differ between
    // keyrings and their libraries; the code says little beyond "other".
    static const char *const lockedWords[] = {"locked", nullptr};
    static const char *const cancelledWords[] = {"cancel", "dismiss", nullptr};
    // A keyring the bus could not start (or not in time) is as unavailable
    // as one that is not installed.
    static const char *const unavailableWords[] = {"does not exist",
                                                   "Could not connect",
                                                   "ServiceUnknown",
                                                   "not provided by any",
                                                   "NoReply",
                                                   "No such",
                                                   "Disconnected",
                                                   "not available",
                                                   "NoServer",
                                                   "StartServiceByName",
                                                   "Timeout was reached",
                                                   nullptr};
    // Lock words are checked before the status, so a reason saying "locked" makes even
    // AccessDeniedByUser a locked keyring.
    if (mentions(reason, lockedWords))
        return Kind::locked;
    switch (status) {
    case QKeychain::AccessDeniedByUser:
        return Kind::cancelled;
    case QKeychain::AccessDenied:
        return Kind::locked;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Kind::unavailable;
    default:
        break;
    }
    // Reason words are read only for statuses with no fixed kind, and cancel words are tried
    // before the unavailable ones.
    if (mentions(reason, cancelledWords))
        return Kind::cancelled;
    if (mentions(reason, unavailableWords))
        return Kind::unavailable;
    return Kind::other;
}

// Each message names only the kind of failure, never the key or the raw reason, and comes in
// Polish and English for AppLanguage::pick.
QString KeychainError::describe(Kind kind)
{
    switch (kind) {
    case Kind::unavailable:
        return AppLanguage::pick(
            QStringLiteral("pęk kluczy systemu jest niedostępny (nie działa lub nie ma w nim "
                           "miejsca na klucze)."),
            QStringLiteral("the system keyring is unavailable (it is not running or has no place "
                           "for keys)."));
    case Kind::locked:
        return AppLanguage::pick(
            QStringLiteral("pęk kluczy systemu jest zablokowany. Odblokuj go i spróbuj ponownie."),
            QStringLiteral("the system keyring is locked. Unlock it and try again."));
    case Kind::cancelled:
        return AppLanguage::pick(QStringLiteral("dostęp do pęku kluczy został anulowany."),
                                 QStringLiteral("access to the keyring was cancelled."));
    case Kind::other:
        break;
    }
    // Kind::other and any value outside the switch get the general message.
    return AppLanguage::pick(QStringLiteral("pęk kluczy systemu zgłosił błąd."),
                             QStringLiteral("the system keyring reported an error."));
}
