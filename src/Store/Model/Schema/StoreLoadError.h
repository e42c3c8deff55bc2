#pragma once

#include "Base/AppError.h"

// The notes store could not be opened: the program cannot run without it.
// message() says so in the interface language, with the store's path and
// the cause (named in the interface language where it is a common one; the
// log keeps SQLite's or the system's own words); the controller has already
// logged it when this is thrown, so the application entry only shows it
// (where there is a display) and ends.
class StoreLoadError : public AppError
{
public:
    // An empty path: the system names no folder for the store.
    // An empty logged cause: the log gives the shown one.
    StoreLoadError(const QString &storePath, const QString &cause,
                   const QString &loggedCause = QString());

    const QString &cause() const noexcept { return m_cause; }
    const QString &loggedCause() const noexcept { return m_loggedCause; }
    // The line for the log, in English.
    QString logLine() const;

private:
    QString m_storePath;
    QString m_cause;
    QString m_loggedCause;
};
