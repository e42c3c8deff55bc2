#pragma once

#include "Assistant/Keyring/KeychainError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// A place that keeps one secret per account of one service: the system
// keyring in the program, a table in memory in tests.
//
// Reads, writes and removals never wait for the keyring: each answers
// through its callback exactly once, on the calling thread, either before
// the call returns (a store in memory) or later from the event loop (the
// system keyring, which may take as long as D-Bus allows, or never answer
// before the program ends). Callers must cope with both.
class SecretStore
{
public:
    // The secret, or nothing when there is none or it cannot be read.
    using ReadDone = std::function<void(std::optional<QByteArray> secret)>;
    // Nothing when the change was made, else why it was not.
    using ChangeDone = std::function<void(std::optional<KeychainError> failure)>;

    virtual ~SecretStore() = default;

    // Whether there is a keyring to keep secrets in at all.
    virtual bool isAvailable() const = 0;
    virtual void read(const QString &account, ReadDone done) = 0;
    // Stores the secret, replacing the account's old one in place: a failed
    // write leaves the old secret as it was.
    virtual void write(const QString &account, const QByteArray &secret, ChangeDone done) = 0;
    // Removes the account's secret; one that does not exist is no failure.
    virtual void remove(const QString &account, ChangeDone done) = 0;
};
