#include "Assistant/Keyring/KeychainService.h"

#include "Assistant/Keyring/SecretStore.h"
#include "Platform/StrictUtf8.h"

KeychainService::KeychainService(SecretStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

bool KeychainService::isAvailable() const
{
    return m_store.isAvailable();
}

std::optional<QString> KeychainService::loadKey(AIProviderType type) const
{
    const std::optional<QByteArray> bytes = m_store.read(AIProviderTypeValues::rawValue(type));
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return StrictUtf8::decode(*bytes);
}

void KeychainService::saveKey(const QString &key, AIProviderType type)
{
    m_store.write(AIProviderTypeValues::rawValue(type), key.toUtf8());
    emit keysChanged();
}

void KeychainService::deleteKey(AIProviderType type)
{
    m_store.remove(AIProviderTypeValues::rawValue(type));
    emit keysChanged();
}
