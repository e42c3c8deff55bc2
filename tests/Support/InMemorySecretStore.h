#pragma once

#include "Assistant/Keyring/KeychainError.h"
#include "Assistant/Keyring/SecretStore.h"

#include <QHash>
#include <QList>

#include <functional>

// A keyring in memory for tests: secrets by account, with switches that make
// it unavailable or make its writes and removals fail the ways the desktop's
// keyring does, with its error codes and English D-Bus texts.
// It answers before each call returns, unless told to hold its answers: then
// each call does its work when the test releases its answer (a keyring that
// is slow to answer), or never (one that never does).
// Header-only, so it links wherever the assistant's library does.
class InMemorySecretStore : public SecretStore
{
public:
    bool isAvailable() const override { return m_available; }

    void read(const QString &account, ReadDone done) override
    {
        ++m_reads;
        answer([this, account, done = std::move(done)] {
            done(m_secrets.contains(account) ? std::optional(m_secrets.value(account))
                                             : std::nullopt);
        });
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

    void write(const QString &account, const QByteArray &secret, ChangeDone done) override
    {
        answer([this, account, secret, done = std::move(done)] {
            std::optional<KeychainError> failure = this->failure();
            if (!failure)
                m_secrets.insert(account, secret);
            done(failure);
        });
    }

    void remove(const QString &account, ChangeDone done) override
    {
        answer([this, account, done = std::move(done)] {
            std::optional<KeychainError> failure = this->failure();
            if (!failure)
                m_secrets.remove(account);
            done(failure);
        });
    }

    // From now on calls wait for releaseOne() or releaseAll().
    void holdAnswers(bool hold) { m_hold = hold; }
    int heldAnswers() const { return int(m_held.size()); }
    // Does the oldest held call and answers it.
    void releaseOne()
    {
        if (!m_held.isEmpty())
            m_held.takeFirst()();
    }
    void releaseAll()
    {
        while (!m_held.isEmpty())
            releaseOne();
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
    void answer(std::function<void()> call)
    {
        if (m_hold)
            m_held.append(std::move(call));
        else
            call();
    }

    std::optional<KeychainError> failure() const
    {
        // The codes are the keyring library's: 3 denied by the user, 4
        // denied, 7 other.
        switch (m_failure) {
        case Failure::none:
            break;
        case Failure::noCollection:
            return KeychainError(7,
                                 QStringLiteral("Object does not exist at path "
                                                "\u201c/org/freedesktop/secrets/collection/"
                                                "login\u201d"));
        case Failure::noService:
            return KeychainError(7,
                                 QStringLiteral("The name org.freedesktop.secrets was not "
                                                "provided by any .service files"));
        case Failure::locked:
            return KeychainError(4, QStringLiteral("Cannot create an item in a locked collection"));
        case Failure::promptDismissed:
            return KeychainError(3, QStringLiteral("Prompt dismissed"));
        case Failure::other:
            return KeychainError(7, QStringLiteral("Unexpected reply from the secret service"));
        }
        return std::nullopt;
    }

    Failure m_failure = Failure::none;
    bool m_available = true;
    bool m_hold = false;
    QList<std::function<void()>> m_held;
    int m_reads = 0;
};
