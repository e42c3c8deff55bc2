#pragma once

#include "Base/AppError.h"

#include <QString>

// A keyring that could not store or remove a key. The keyring's own reason
// is an English text of the desktop's secret service (a D-Bus error, a path)
// meant for a log, not for the user: message() says what happened in the
// interface language, reason() keeps the keyring's text for the log. Neither
// holds the key.
class KeychainError : public AppError
{
public:
    // What the user can do about it.
    enum class Kind {
        // No keyring runs, or it has no collection to keep keys in.
        unavailable,
        // The keyring is locked.
        locked,
        // The user dismissed the keyring's prompt.
        cancelled,
        // Anything else the keyring reported.
        other,
    };

    KeychainError(int status, const QString &reason);

    // The keyring library's error code.
    int status() const { return m_status; }
    Kind kind() const { return m_kind; }
    // The keyring's own words, or its error code when it gave none.
    const QString &reason() const { return m_reason; }

    // What happened, in the interface language at the moment of the call.
    static QString describe(Kind kind);
    // The kind of a keyring failure from its error code and reason.
    static Kind classify(int status, const QString &reason);

private:
    int m_status;
    Kind m_kind;
    QString m_reason;
};
