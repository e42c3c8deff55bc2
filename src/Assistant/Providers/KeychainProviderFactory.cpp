#include "Assistant/Providers/KeychainProviderFactory.h"

#include "Assistant/AIProviderChoice.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Assistant/Providers/ClaudeProvider.h"
#include "Assistant/Providers/GeminiProvider.h"
#include "Assistant/Providers/OpenAIProvider.h"

#include <utility>

KeychainProviderFactory::KeychainProviderFactory(KeychainService &keychain, Settings &settings,
                                                 AIEndpoint endpoint, QObject *parent)
    : AIProviderFactory(parent)
    , m_keychain(keychain)
    , m_settings(settings)
    , m_endpoint(std::move(endpoint))
{
    connect(&m_keychain, &KeychainService::keysChanged, this, &AIProviderFactory::keysChanged);
}

std::unique_ptr<AIProviderService> KeychainProviderFactory::makeProvider(AIProviderType type) const
{
    const std::optional<QString> key = m_keychain.loadKey(type);
    if (!key)
        return nullptr;
    const QString model = AIProviderChoice::loadSavedModel(m_settings, type);
    switch (type) {
    case AIProviderType::claude:
        return std::make_unique<ClaudeProvider>(*key, model, m_endpoint);
    case AIProviderType::openai:
        return std::make_unique<OpenAIProvider>(*key, model, m_endpoint);
    case AIProviderType::gemini:
        break;
    }
    return std::make_unique<GeminiProvider>(*key, model, m_endpoint);
}

bool KeychainProviderFactory::hasKey(AIProviderType type) const
{
    return m_keychain.hasKey(type);
}
