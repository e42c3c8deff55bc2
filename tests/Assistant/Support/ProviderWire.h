/*
 * Builds the three service clients and the exact bytes each service streams, so a test can play a
 * service against a real provider. make picks the provider class for a type; textEvent gives the
 * compact JSON of one event carrying text, in each service's own shape; dataLine wraps that as a
 * server-sent-events "data:" line; errorEvent gives a whole failure event closed by a blank line.
 * Nothing here keeps state, so the functions may be called in any order.
 */
#pragma once

#include "Assistant/AIProviderType.h"
#include "Assistant/Providers/AIEndpoint.h"
#include "Assistant/Providers/ClaudeProvider.h"
#include "Assistant/Providers/GeminiProvider.h"
#include "Assistant/Providers/OpenAIProvider.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// What each service sends on the wire, for tests that play a service.
namespace ProviderWire {

inline std::unique_ptr<AIProviderService> make(AIProviderType type, const QString &key,
                                               const QString &model, const AIEndpoint &endpoint)
{
    switch (type) {
    case AIProviderType::claude:
        return std::make_unique<ClaudeProvider>(key, model, endpoint);
    case AIProviderType::openai:
        return std::make_unique<OpenAIProvider>(key, model, endpoint);
    case AIProviderType::gemini:
        // Gemini leaves the switch and reaches the return after it, so a value that matches no
        // case also gets a GeminiProvider and the function never ends without a value.
        break;
    }
    return std::make_unique<GeminiProvider>(key, model, endpoint);
}

// The JSON of one event that carries a piece of text.
inline QByteArray textEvent(AIProviderType type, const QString &text)
{
    QJsonObject event;
    // An empty object stays here if no case matches, which would come out as "{}".
    switch (type) {
    case AIProviderType::claude:
        event = QJsonObject{{QStringLiteral("type"), QStringLiteral("content_block_delta")},
                            {QStringLiteral("index"), 0},
                            {QStringLiteral("delta"),
                             QJsonObject{{QStringLiteral("type"), QStringLiteral("text_delta")},
                                         {QStringLiteral("text"), text}}}};
        break;
    case AIProviderType::openai:
        event = QJsonObject{
            {QStringLiteral("id"), QStringLiteral("chatcmpl-1")},
            {QStringLiteral("choices"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("index"), 0},
                 {QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), text}}}}}}};
        break;
    case AIProviderType::gemini:
        event = QJsonObject{
            {QStringLiteral("candidates"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("content"),
                  QJsonObject{{QStringLiteral("role"), QStringLiteral("model")},
                              {QStringLiteral("parts"),
                               QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}}}}}}}};
        break;
    }
    // Compact output has no line breaks, so the whole event fits on one "data:" line.
    return QJsonDocument(event).toJson(QJsonDocument::Compact);
}

// A whole "data:" line with its line feed.
inline QByteArray dataLine(AIProviderType type, const QString &text)
{
    // Ends with a single line feed and not the blank line errorEvent adds, so the caller decides
    // where an event closes.
    return "data: " + textEvent(type, text) + "\n";
}

// The event each service sends when it fails after a good start.
inline QByteArray errorEvent(AIProviderType type, const QString &message)
{
    const QJsonObject error{{QStringLiteral("message"), message}};
    switch (type) {
    case AIProviderType::claude:
        // Claude names its failure with an "event: error" line, and its data nests the message
        // under "error" beside a "type" of "error".
        return "event: error\ndata: " +
            QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("error")},
                                      {QStringLiteral("error"), error}})
                .toJson(QJsonDocument::Compact) +
            "\n\n";
    case AIProviderType::openai:
    // OpenAI and Gemini share one shape: an unnamed data line holding only the error, so message
    // "boom" gives data: {"error":{"message":"boom"}} and two line feeds.
    case AIProviderType::gemini:
        break;
    }
    return "data: " +
        QJsonDocument(QJsonObject{{QStringLiteral("error"), error}})
            .toJson(QJsonDocument::Compact) +
        "\n\n";
}

} // namespace ProviderWire
