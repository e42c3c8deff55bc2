#pragma once

#include "Assistant/AIEndpoint.h"
#include "Assistant/AIProviderService.h"
#include "Assistant/AIProviderType.h"

#include <memory>

class KeychainService;
class Settings;

// Makes the provider of a service from its stored key and its chosen model.
// Each call reads both afresh; a provider made earlier keeps what it was
// made with.
class AIProviderFactory
{
public:
    // The endpoint replaces every service's address (tests); by default each
    // provider talks to its vendor's host.
    AIProviderFactory(KeychainService &keychain, Settings &settings, AIEndpoint endpoint = {});
    virtual ~AIProviderFactory() = default;

    // The provider, or none when the service has no usable key.
    virtual std::unique_ptr<AIProviderService> makeProvider(AIProviderType type) const;
    // Whether the service has a usable key (one keyring call).
    virtual bool hasKey(AIProviderType type) const;

private:
    KeychainService &m_keychain;
    Settings &m_settings;
    AIEndpoint m_endpoint;
};
