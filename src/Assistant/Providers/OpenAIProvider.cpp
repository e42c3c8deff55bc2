/*
 * Builds OpenAI Chat Completions requests and reads their streamed chunks. makeRequest puts the
 * system prompt first, then the filtered conversation, and picks the token-limit key by model
 * name. parseChunk takes the text delta out of each event payload. Error bodies and in-stream
 * errors go to the shared ProviderJson readers given in the constructor.
 */
#include "Assistant/Providers/OpenAIProvider.h"

#include "Assistant/Providers/ProviderJson.h"

#include <QJsonArray>

#include <utility>

QUrl OpenAIProvider::vendorHost()
{
    return QUrl(QStringLiteral("https://api.openai.com"));
}

bool OpenAIProvider::requiresMaxCompletionTokens(const QString &model)
{
    // The o-series ("o1", "o3-mini", "o4-mini", ...) and the GPT-5 family.
    const bool oSeries =
        model.size() >= 2 && model.at(0) == QLatin1Char('o') && model.at(1).isDigit();
    return oSeries || model.startsWith(QLatin1String("gpt-5"));
}

OpenAIProvider::OpenAIProvider(QString apiKey, QString model, AIEndpoint endpoint)
    : HttpAIProvider(std::move(apiKey), std::move(model), std::move(endpoint),
                     {AIStreamFormat::ErrorBody::first501Characters,
                      &ProviderJson::errorMessageInBody, &OpenAIProvider::parseChunk,
                      &ProviderJson::streamError})
{
}

AIHttpRequest OpenAIProvider::makeRequest(const QList<AIMessage> &messages,
                                          const QString &systemPrompt, int maxTokens) const
{
    // The system turn is always first and always present, even when the prompt is empty.
    QJsonArray turns{QJsonObject{
        {QStringLiteral("role"), QStringLiteral("system")},
        {QStringLiteral("content"), systemPrompt},
    }};
    // Wordless messages are sent too, and any role other than user becomes assistant; system
    // messages never reach this loop.
    for (const AIMessage &message : messagesToSend(messages, WordlessMessages::sent)) {
        turns.append(QJsonObject{
            {QStringLiteral("role"),
             message.role == AIMessage::Role::user ? QStringLiteral("user")
                                                   : QStringLiteral("assistant")},
            {QStringLiteral("content"), message.content},
        });
    }
    const QString limitKey = requiresMaxCompletionTokens(model())
        ? QStringLiteral("max_completion_tokens")
        : QStringLiteral("max_tokens");
    const QJsonObject body{
        {QStringLiteral("model"), model()},
        {limitKey, maxTokens},
        {QStringLiteral("messages"), turns},
        {QStringLiteral("stream"), true},
    };

    // No query string is sent; the key travels only in the Authorization header, as a bearer
    // token.
    return request(vendorHost(), QStringLiteral("/v1/chat/completions"), QString(),
                   {
                       {"Authorization", "Bearer " + apiKey().toUtf8()},
                       {"Content-Type", "application/json"},
                   },
                   ProviderJson::compact(body));
}

std::optional<QString> OpenAIProvider::parseChunk(const QString &payload)
{
    const std::optional<QJsonObject> event = ProviderJson::object(payload);
    if (!event)
        return std::nullopt;
    const QJsonArray choices = event->value(QLatin1String("choices")).toArray();
    if (choices.isEmpty())
        return std::nullopt;
    // A choices array holding anything but objects is not read at all, not even its first element.
    for (const QJsonValue &choice : choices) {
        if (!choice.isObject())
            return std::nullopt;
    }
    const QJsonValue delta = choices.first().toObject().value(QLatin1String("delta"));
    if (!delta.isObject())
        return std::nullopt;
    const QJsonValue content = delta.toObject().value(QLatin1String("content"));
    if (!content.isString())
        return std::nullopt;
    // An empty content string is still returned, so an empty chunk is delivered rather than
    // skipped.
    return content.toString();
}
