#pragma once

#include "Assistant/KeychainError.h"
#include "Assistant/SecretStore.h"

#include <QHash>

// A keyring in memory for tests: secrets by account, with switches that make
// it unavailable or make its writes and removals fail like a locked keyring.
// Header-only, so it links wherever the assistant's library does.
class InMemorySecretStore : public SecretStore
{
public:
    bool isAvailable() const override { return m_available; }

    std::optional<QByteArray> read(const QString &account) override
    {
        ++m_reads;
        if (!m_secrets.contains(account))
            return std::nullopt;
        return m_secrets.value(account);
    }

    void write(const QString &account, const QByteArray &secret) override
    {
        if (!m_failure.isEmpty())
            throw KeychainError(3, m_failure);
        m_secrets.insert(account, secret);
    }

    void remove(const QString &account) override
    {
        if (!m_failure.isEmpty())
            throw KeychainError(3, m_failure);
        m_secrets.remove(account);
    }

    void setAvailable(bool available) { m_available = available; }
    // Every later write and removal fails with this reason; empty heals it.
    void failWith(const QString &reason) { m_failure = reason; }
    // Stores bytes directly, as another program could have.
    void put(const QString &account, const QByteArray &secret)
    {
        m_secrets.insert(account, secret);
    }
    const QHash<QString, QByteArray> &secrets() const { return m_secrets; }
    int readCount() const { return m_reads; }

private:
    QHash<QString, QByteArray> m_secrets;
    QString m_failure;
    bool m_available = true;
    int m_reads = 0;
};
