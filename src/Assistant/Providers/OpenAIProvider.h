#pragma once

#include "Assistant/Providers/HttpAIProvider.h"

#include <optional>

// The provider for OpenAI's Chat Completions API with server-sent events.
class OpenAIProvider : public HttpAIProvider
{
public:
    static QUrl vendorHost();
    // The reasoning models refuse "max_tokens" and take the output limit as
    // "max_completion_tokens".
    static bool requiresMaxCompletionTokens(const QString &model);

    OpenAIProvider(QString apiKey, QString model, AIEndpoint endpoint = {});

    AIProviderType providerType() const override { return AIProviderType::openai; }

    // POST /v1/chat/completions with the key in "Authorization". The system
    // prompt is the first message; system messages of the conversation are
    // not sent.
    AIHttpRequest makeRequest(const QList<AIMessage> &messages, const QString &systemPrompt,
                              int maxTokens) const override;
    // "choices" → first → "delta" → "content".
    static std::optional<QString> parseChunk(const QString &payload);
};
