#pragma once

#include "Assistant/Providers/HttpAIProvider.h"

#include <optional>

// The provider for Google's Gemini API, through its streaming
// content-generation method with server-sent events.
class GeminiProvider : public HttpAIProvider
{
public:
    static QUrl vendorHost();

    GeminiProvider(QString apiKey, QString model, AIEndpoint endpoint = {});

    AIProviderType providerType() const override { return AIProviderType::gemini; }

    // POST /v1beta/models/<model>:streamGenerateContent?alt=sse, the model
    // percent-encoded and the key in "x-goog-api-key" (never in the address,
    // which ends up in error texts and logs). Turns alternate and start with
    // the user: system and empty messages are dropped, neighbours of one role
    // merged, and a conversation opened by the model gets a blank user turn
    // first. Throws AIError::invalidResponse() when no turn is left.
    AIHttpRequest makeRequest(const QList<AIMessage> &messages, const QString &systemPrompt,
                              int maxTokens) const override;
    // "error" → "message" of an object, of an array's first element, or
    // found by pattern in a body that is not such JSON; its first line, cut to
    // 200 characters.
    static std::optional<QString> parseErrorMessage(const QString &body);
    // "candidates" → first → "content" → "parts" → first → "text".
    static std::optional<QString> parseChunk(const QString &payload);
    // The text before the first line feed, cut to 200 characters.
    static QString firstLine(const QString &text);
};
