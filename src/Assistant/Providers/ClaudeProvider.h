#pragma once

#include "Assistant/Providers/HttpAIProvider.h"

#include <optional>

// The provider for Anthropic's Messages API with server-sent events.
class ClaudeProvider : public HttpAIProvider
{
public:
    static QUrl vendorHost();

    ClaudeProvider(QString apiKey, QString model, AIEndpoint endpoint = {});

    AIProviderType providerType() const override { return AIProviderType::claude; }

    // POST /v1/messages with the key in "x-api-key". System messages are not
    // sent (the system prompt goes to "system"), nor are messages without
    // text, which the service refuses.
    AIHttpRequest makeRequest(const QList<AIMessage> &messages, const QString &systemPrompt,
                              int maxTokens) const override;
    // "delta" → "text" of a "content_block_delta" event.
    static std::optional<QString> parseChunk(const QString &payload);
};
