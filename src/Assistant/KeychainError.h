#pragma once

#include "Base/AppError.h"

// A keyring that could not store or remove a key. message() is the
// keyring's own reason (English), without the key.
class KeychainError : public AppError
{
public:
    KeychainError(int status, const QString &reason);

    // The keyring library's error code.
    int status() const { return m_status; }

private:
    int m_status;
};
