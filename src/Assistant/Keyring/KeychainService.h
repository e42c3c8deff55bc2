#pragma once

#include "Assistant/AIProviderType.h"
#include "Assistant/Keyring/KeychainError.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SecretStore;

// The assistant's API keys: one secret per service, under the service name
// "com.qel.folian.ai" and the account of the service's raw value. An empty
// key counts as no key everywhere.
//
// No call waits for the keyring. Each answers through its callback once,
// before it returns or later from the event loop, and never after its
// receiver is destroyed: a view model that goes away while the keyring
// thinks is simply not told.
class KeychainService : public QObject
{
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("com.qel.folian.ai");

    // The stored key; nothing when there is none, it is empty, it cannot be
    // read or it is not valid UTF-8.
    using KeyLoaded = std::function<void(std::optional<QString> key)>;
    // Nothing when the key was stored or removed, else why not.
    using KeyChanged = std::function<void(std::optional<KeychainError> failure)>;

    explicit KeychainService(SecretStore &store, QObject *parent = nullptr);

    // Whether keys can be stored on this system at all.
    bool isAvailable() const;
    // Loads what is stored now. Loads of one service asked for while an
    // earlier one is still under way, with nothing written between, share
    // its answer rather than queueing behind it at the keyring.
    void loadKey(AIProviderType type, QObject *receiver, KeyLoaded done);
    // Stores the key as given, replacing the old one in place; on failure
    // the old key stays.
    void saveKey(const QString &key, AIProviderType type, QObject *receiver, KeyChanged done);
    // Removes the key; removing a missing key is fine.
    void deleteKey(AIProviderType type, QObject *receiver, KeyChanged done);

signals:
    // A key was stored or removed.
    void keysChanged();

private:
    struct Waiter
    {
        QPointer<QObject> receiver;
        KeyLoaded done;
    };
    using Waiters = std::shared_ptr<QList<Waiter>>;

    // What the keyring calls when a store or a removal ends.
    KeyChanged whenChanged(QObject *receiver, KeyChanged done);

    SecretStore &m_store;
    // The loads under way, by account.
    QHash<QString, Waiters> m_loads;
};
