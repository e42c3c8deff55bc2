#pragma once

#include "Base/AppError.h"

// The notes store could not be opened: the program cannot run without it.
// message() is the whole line, "Core Data store failed to load: " followed by
// the cause; the controller has already printed it when this is thrown, so
// the application entry only shows it (where there is a display) and ends.
class StoreLoadError : public AppError
{
public:
    explicit StoreLoadError(const QString &cause);

    const QString &cause() const noexcept { return m_cause; }

private:
    QString m_cause;
};
