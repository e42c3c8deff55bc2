#pragma once

#include "Assistant/Providers/AIEndpoint.h"
#include "Assistant/Providers/AIProviderFactory.h"

class KeychainService;
class Settings;

// Providers from the keys in the keyring and the models chosen in the
// settings. Each call reads both afresh (the model when the key has come);
// a provider made earlier keeps what it was made with.
class KeychainProviderFactory : public AIProviderFactory
{
    Q_OBJECT
public:
    // The endpoint replaces every service's address (tests); by default each
    // provider talks to its vendor's host.
    KeychainProviderFactory(KeychainService &keychain, Settings &settings, AIEndpoint endpoint = {},
                            QObject *parent = nullptr);

    void makeProvider(AIProviderType type, QObject *receiver, ProviderMade done) override;
    // One keyring read.
    void hasKey(AIProviderType type, QObject *receiver, KeyFound done) override;

private:
    std::unique_ptr<AIProviderService> make(AIProviderType type, const QString &key) const;

    KeychainService &m_keychain;
    Settings &m_settings;
    AIEndpoint m_endpoint;
};
