/*
 * Makes a provider for a service from its keychain key and saved model, reading both afresh on
 * each call.
 */
#include "Assistant/AIProviderFactory.h"

#include "Assistant/AIProviderChoice.h"
#include "Assistant/ClaudeProvider.h"
#include "Assistant/GeminiProvider.h"
#include "Assistant/KeychainService.h"
#include "Assistant/OpenAIProvider.h"

#include <utility>

AIProviderFactory::AIProviderFactory(KeychainService &keychain, Settings &settings,
                                     AIEndpoint endpoint)
    : m_keychain(keychain)
    , m_settings(settings)
    , m_endpoint(std::move(endpoint))
{
}

std::unique_ptr<AIProviderService> AIProviderFactory::makeProvider(AIProviderType type) const
{
    // With no key, returns none before reading the settings. Every call asks the keychain again.
    const std::optional<QString> key = m_keychain.loadKey(type);
    if (!key)
        return nullptr;
    const QString model = AIProviderChoice::loadSavedModel(m_settings, type);
    // Covers every case without a default. Gemini breaks out to the final return, so every path
    // returns a provider once a key exists.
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

bool AIProviderFactory::hasKey(AIProviderType type) const
{
    // A separate keychain question; it does not go through loadKey.
    return m_keychain.hasKey(type);
}
