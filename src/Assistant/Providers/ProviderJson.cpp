/*
 * Parses text as a JSON object and reads the nested error message from it, both for whole error
 * bodies and for single stream payloads; compact serializes request bodies.
 */
#include "Assistant/Providers/ProviderJson.h"

#include "Assistant/AIError.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace ProviderJson {

std::optional<QJsonObject> object(const QString &text)
{
    QJsonParseError parseError;
    // The text is turned to UTF-8 first; an array, a number or a parse error all give nothing.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> errorMessage(const QJsonObject &object)
{
    const QJsonValue error = object.value(QLatin1String("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value(QLatin1String("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

std::optional<QString> errorMessageInBody(const QString &body)
{
    const std::optional<QJsonObject> parsed = object(body);
    if (!parsed)
        return std::nullopt;
    return errorMessage(*parsed);
}

std::optional<QString> streamError(const QString &payload)
{
    const std::optional<QJsonObject> event = object(payload);
    if (!event)
        return std::nullopt;
    // An error member that is present and not null counts, even when it is a string.
    // {"type":"error","error":{"message":"Overloaded"}} gives "Overloaded", while {"error":"x"}
    // has no usable message and gets the invalid-response text.
    const bool isError = (event->contains(QLatin1String("error")) &&
                          !event->value(QLatin1String("error")).isNull()) ||
        event->value(QLatin1String("type")).toString() == QLatin1String("error");
    if (!isError)
        return std::nullopt;
    const std::optional<QString> message = errorMessage(*event);
    // An empty message is treated like a missing one.
    if (message && !message->isEmpty())
        return message;
    return AIError::invalidResponse().message();
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace ProviderJson
