#include "Assistant/Keyring/KeychainService.h"

#include "Assistant/Keyring/SecretStore.h"
#include "Platform/StrictUtf8.h"

#include <utility>

KeychainService::KeychainService(SecretStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

bool KeychainService::isAvailable() const
{
    return m_store.isAvailable();
}

void KeychainService::loadKey(AIProviderType type, QObject *receiver, KeyLoaded done)
{
    const QString account = AIProviderTypeValues::rawValue(type);
    Waiters waiters = m_loads.value(account);
    const bool joined = bool(waiters);
    if (!joined) {
        waiters = std::make_shared<QList<Waiter>>();
        m_loads.insert(account, waiters);
    }
    waiters->append({QPointer<QObject>(receiver), std::move(done)});
    if (joined)
        return;
    m_store.read(account, [self = QPointer<KeychainService>(this), account,
                           waiters](std::optional<QByteArray> bytes) {
        if (self && self->m_loads.value(account) == waiters)
            self->m_loads.remove(account);
        std::optional<QString> key;
        if (bytes && !bytes->isEmpty())
            key = StrictUtf8::decode(*bytes);
        // A receiver's answer may start another load or destroy another
        // receiver; each is checked just before it is told.
        const QList<Waiter> told = std::exchange(*waiters, {});
        for (const Waiter &waiter : told) {
            if (waiter.receiver)
                waiter.done(key);
        }
    });
}

void KeychainService::saveKey(const QString &key, AIProviderType type, QObject *receiver,
                              KeyChanged done)
{
    const QString account = AIProviderTypeValues::rawValue(type);
    // A load asked for from now on must see this write, not share the
    // answer of one the keyring began before it.
    m_loads.remove(account);
    m_store.write(account, key.toUtf8(), whenChanged(receiver, std::move(done)));
}

void KeychainService::deleteKey(AIProviderType type, QObject *receiver, KeyChanged done)
{
    const QString account = AIProviderTypeValues::rawValue(type);
    m_loads.remove(account);
    m_store.remove(account, whenChanged(receiver, std::move(done)));
}

KeychainService::KeyChanged KeychainService::whenChanged(QObject *receiver, KeyChanged done)
{
    // The service may be gone by the time the keyring answers; the receiver
    // is still told, but nobody is left to announce the change.
    return [self = QPointer<KeychainService>(this), receiver = QPointer<QObject>(receiver),
            done = std::move(done)](std::optional<KeychainError> failure) {
        if (self && !failure)
            emit self->keysChanged();
        if (receiver)
            done(failure);
    };
}
