/*
 * Builds the two texts of a store load failure: messageFor gives the interface-language message
 * handed to AppError, and logLine gives the English log line, whose cause falls back to the shown
 * one when no logged cause is passed.
 */
#include "Store/Model/Schema/StoreLoadError.h"

#include "Base/AppLanguage.h"

namespace {

QString messageFor(const QString &storePath, const QString &cause)
{
    // An empty path means the system named no data folder, so the cause is not shown.
    if (storePath.isEmpty()) {
        return AppLanguage::pick(
            QStringLiteral("Nie udało się otworzyć magazynu notatek: system nie wskazuje folderu "
                           "na dane programów."),
            QStringLiteral("The notes store could not be opened: the system names no folder for "
                           "application data."));
    }
    // The path and cause fill %1 and %2 in one arg() call, so a "%2" inside the path is not
    // replaced by the cause.
    return AppLanguage::pick(QStringLiteral("Nie udało się otworzyć magazynu notatek „%1”: %2"),
                             QStringLiteral("The notes store “%1” could not be opened: %2"))
        .arg(storePath, cause);
}

} // namespace

StoreLoadError::StoreLoadError(const QString &storePath, const QString &cause,
                               const QString &loggedCause)
    : AppError(messageFor(storePath, cause))
    , m_storePath(storePath)
    , m_cause(cause)
    , m_loggedCause(loggedCause.isEmpty() ? cause : loggedCause)
{
}

QString StoreLoadError::logLine() const
{
    return QStringLiteral("The notes store could not be opened: ") +
        (m_storePath.isEmpty() ? QStringLiteral("no folder for application data")
                               : m_storePath + QStringLiteral(": ") + m_loggedCause);
}
