#pragma once

#include "Assistant/Providers/AIEndpoint.h"
#include "Assistant/Providers/AIProviderFactory.h"

class KeychainService;
class Settings;

// Providers from the keys in the keyring and the models chosen in the
// settings. Each call reads both afresh; a provider made earlier keeps what
// it was made with.
class KeychainProviderFactory : public AIProviderFactory
{
    Q_OBJECT
public:
    // The endpoint replaces every service's address (tests); by default each
    // provider talks to its vendor's host.
    KeychainProviderFactory(KeychainService &keychain, Settings &settings, AIEndpoint endpoint = {},
                            QObject *parent = nullptr);

    std::unique_ptr<AIProviderService> makeProvider(AIProviderType type) const override;
    // One keyring call.
    bool hasKey(AIProviderType type) const override;

private:
    KeychainService &m_keychain;
    Settings &m_settings;
    AIEndpoint m_endpoint;
};
