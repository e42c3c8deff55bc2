#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A place that keeps one secret per account of one service: the system
// keyring in the program, a table in memory in tests.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // Whether there is a keyring to keep secrets in at all.
    virtual bool isAvailable() const = 0;
    // The secret of the account, or nothing when there is none or it cannot
    // be read.
    virtual std::optional<QByteArray> read(const QString &account) = 0;
    // Stores the secret, replacing the account's old one in place: a failed
    // write leaves the old secret as it was. Throws KeychainError.
    virtual void write(const QString &account, const QByteArray &secret) = 0;
    // Removes the account's secret; one that does not exist is no error.
    // Throws KeychainError.
    virtual void remove(const QString &account) = 0;
};
