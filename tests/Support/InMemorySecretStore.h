#pragma once

#include "Assistant/Keyring/KeychainError.h"
#include "Assistant/Keyring/SecretStore.h"

#include <QHash>

// A keyring in memory for tests: secrets by account, with switches that make
// it unavailable or make its writes and removals fail the ways the desktop's
// keyring does, with its error codes and English D-Bus texts.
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

    // How the keyring fails.
    enum class Failure {
        none,
        // A keyring without the collection keys go to.
        noCollection,
        // No secret service on the session bus.
        noService,
        locked,
        // The user dismissed the keyring's prompt.
        promptDismissed,
        // Something else.
        other,
    };

    void write(const QString &account, const QByteArray &secret) override
    {
        fail();
        m_secrets.insert(account, secret);
    }

    void remove(const QString &account) override
    {
        fail();
        m_secrets.remove(account);
    }

    void setAvailable(bool available) { m_available = available; }
    // Every later write and removal fails this way; none heals it.
    void failWith(Failure failure) { m_failure = failure; }
    // Stores bytes directly, as another program could have.
    void put(const QString &account, const QByteArray &secret)
    {
        m_secrets.insert(account, secret);
    }
    const QHash<QString, QByteArray> &secrets() const { return m_secrets; }
    int readCount() const { return m_reads; }

private:
    QHash<QString, QByteArray> m_secrets;
    void fail() const
    {
        // The codes are the keyring library's: 3 denied by the user, 4
        // denied, 7 other.
        switch (m_failure) {
        case Failure::none:
            return;
        case Failure::noCollection:
            throw KeychainError(7,
                                QStringLiteral("Object does not exist at path "
                                               "\u201c/org/freedesktop/secrets/collection/"
                                               "login\u201d"));
        case Failure::noService:
            throw KeychainError(7,
                                QStringLiteral("The name org.freedesktop.secrets was not "
                                               "provided by any .service files"));
        case Failure::locked:
            throw KeychainError(4, QStringLiteral("Cannot create an item in a locked collection"));
        case Failure::promptDismissed:
            throw KeychainError(3, QStringLiteral("Prompt dismissed"));
        case Failure::other:
            throw KeychainError(7, QStringLiteral("Unexpected reply from the secret service"));
        }
    }

    Failure m_failure = Failure::none;
    bool m_available = true;
    int m_reads = 0;
};
