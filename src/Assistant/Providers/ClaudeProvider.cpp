/*
 * Builds requests for Anthropic's Messages API and reads its streamed events: makeRequest() turns
 * the conversation into a JSON body and headers handed to request(), while parseChunk() and
 * ProviderJson's parsers go to the base class as the stream format, with error bodies kept to
 * their first 501 characters or so.
 */
#include "Assistant/Providers/ClaudeProvider.h"

#include "Assistant/Providers/ProviderJson.h"

#include <QJsonArray>

#include <utility>

QUrl ClaudeProvider::vendorHost()
{
    return QUrl(QStringLiteral("https://api.anthropic.com"));
}

ClaudeProvider::ClaudeProvider(QString apiKey, QString model, AIEndpoint endpoint)
    : HttpAIProvider(std::move(apiKey), std::move(model), std::move(endpoint),
                     {AIStreamFormat::ErrorBody::first501Characters,
                      &ProviderJson::errorMessageInBody, &ClaudeProvider::parseChunk,
                      &ProviderJson::streamError})
{
}

AIHttpRequest ClaudeProvider::makeRequest(const QList<AIMessage> &messages,
                                          const QString &systemPrompt, int maxTokens) const
{
    QJsonArray turns;
    // Every role other than user is sent as assistant.
    for (const AIMessage &message : messagesToSend(messages, WordlessMessages::blankLeftOut)) {
        turns.append(QJsonObject{
            {QStringLiteral("role"),
             message.role == AIMessage::Role::user ? QStringLiteral("user")
                                                   : QStringLiteral("assistant")},
            {QStringLiteral("content"), message.content},
        });
    }
    // The system prompt travels in its own field rather than as a turn, and stream set to true
    // asks for the answer as server-sent events.
    const QJsonObject body{
        {QStringLiteral("model"), model()},       {QStringLiteral("max_tokens"), maxTokens},
        {QStringLiteral("system"), systemPrompt}, {QStringLiteral("messages"), turns},
        {QStringLiteral("stream"), true},
    };

    return request(vendorHost(), QStringLiteral("/v1/messages"), QString(),
                   {
                       {"x-api-key", apiKey().toUtf8()},
                       {"anthropic-version", "2023-06-01"},
                       {"Content-Type", "application/json"},
                   },
                   ProviderJson::compact(body));
}

std::optional<QString> ClaudeProvider::parseChunk(const QString &payload)
{
    const std::optional<QJsonObject> event = ProviderJson::object(payload);
    if (!event)
        return std::nullopt;
    // Any event type other than content_block_delta gives nothing.
    if (event->value(QLatin1String("type")).toString() != QLatin1String("content_block_delta"))
        return std::nullopt;
    const QJsonValue text =
        event->value(QLatin1String("delta")).toObject().value(QLatin1String("text"));
    // {"type":"content_block_delta","delta":{"text":"Hi"}} yields "Hi"; a delta whose text is
    // missing or not a string yields nothing.
    if (!text.isString())
        return std::nullopt;
    return text.toString();
}
