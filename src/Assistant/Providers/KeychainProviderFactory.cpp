/*
 * Makes providers asynchronously: each call first reads the key from the keychain, and only when
 * its callback comes does make read the saved model from the settings and build the provider for
 * the type. The keychain's keysChanged is passed on as the factory's own signal.
 */
#include "Assistant/Providers/KeychainProviderFactory.h"

#include "Assistant/AIProviderChoice.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Assistant/Providers/ClaudeProvider.h"
#include "Assistant/Providers/GeminiProvider.h"
#include "Assistant/Providers/OpenAIProvider.h"

#include <QPointer>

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

void KeychainProviderFactory::makeProvider(AIProviderType type, QObject *receiver,
                                           ProviderMade done)
{
    m_keychain.loadKey(type, receiver,
                       [self = QPointer<KeychainProviderFactory>(this), type,
                        done = std::move(done)](const std::optional<QString> &key) {
                           // When the keychain answers, done gets nullptr if no key was found or
                           // the factory was destroyed meanwhile (the QPointer turns null);
                           // otherwise it gets a freshly made provider.
                           done(self && key ? self->make(type, *key) : nullptr);
                       });
}

std::unique_ptr<AIProviderService> KeychainProviderFactory::make(AIProviderType type,
                                                                 const QString &key) const
{
    const QString model = AIProviderChoice::loadSavedModel(m_settings, type);
    switch (type) {
    case AIProviderType::claude:
        return std::make_unique<ClaudeProvider>(key, model, m_endpoint);
    case AIProviderType::openai:
        return std::make_unique<OpenAIProvider>(key, model, m_endpoint);
    case AIProviderType::gemini:
        // Gemini, like any value outside the listed cases, falls through to the Gemini provider
        // below, so every path returns a provider.
        break;
    }
    return std::make_unique<GeminiProvider>(key, model, m_endpoint);
}

void KeychainProviderFactory::hasKey(AIProviderType type, QObject *receiver, KeyFound done)
{
    m_keychain.loadKey(type, receiver,
                       [done = std::move(done)](const std::optional<QString> &key) {
                           // Only whether a key exists is passed on; the key text goes no further.
                           done(key.has_value());
                       });
}
