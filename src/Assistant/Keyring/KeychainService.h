#pragma once

#include "Assistant/AIProviderType.h"

#include <QObject>
#include <QString>

#include <optional>

class SecretStore;

// The assistant's API keys: one secret per service, under the service name
// "com.qel.folian.ai" and the account of the service's raw value. An empty
// key counts as no key everywhere.
class KeychainService : public QObject
{
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("com.qel.folian.ai");

    explicit KeychainService(SecretStore &store, QObject *parent = nullptr);

    // Whether keys can be stored on this system at all.
    bool isAvailable() const;
    // The stored key; nothing when there is none, it is empty, it cannot be
    // read or it is not valid UTF-8.
    std::optional<QString> loadKey(AIProviderType type) const;
    bool hasKey(AIProviderType type) const { return loadKey(type).has_value(); }
    // Stores the key as given, replacing the old one in place. Throws
    // KeychainError; the old key then stays.
    void saveKey(const QString &key, AIProviderType type);
    // Removes the key; removing a missing key is fine. Throws KeychainError.
    void deleteKey(AIProviderType type);

signals:
    // A key was stored or removed.
    void keysChanged();

private:
    SecretStore &m_store;
};
