/*
 * Builds requests for Gemini's streamGenerateContent method and reads its answers: makeRequest()
 * groups the conversation into user and model turns for request(), parseChunk() takes the text out
 * of each streamed event, and parseErrorMessage() finds the message in an error body collected as
 * its first 51 lines. The helpers in the anonymous namespace serve only these parsers; errors
 * inside a stream go to ProviderJson::streamError.
 */
#include "Assistant/Providers/GeminiProvider.h"

#include "Assistant/Providers/ProviderJson.h"
#include "Store/Text/Graphemes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <utility>

namespace {

// The first element of an array whose elements are all objects, or nothing.
std::optional<QJsonObject> firstObject(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.isEmpty())
        return std::nullopt;
    // One element that is not an object rejects the whole array, even when the first one is an
    // object.
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    return array.first().toObject();
}

std::optional<QString> messageInJson(const QString &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    if (document.isObject())
        return ProviderJson::errorMessage(document.object());
    // An array body counts only through its first element, and only when that element is an
    // object.
    if (document.isArray() && !document.array().isEmpty() && document.array().first().isObject())
        return ProviderJson::errorMessage(document.array().first().toObject());
    return std::nullopt;
}

std::optional<QString> messageByPattern(const QString &body)
{
    static const QRegularExpression pattern(QStringLiteral(R"("message"\s*:\s*"([^"]+))"));
    const QRegularExpressionMatch match = pattern.match(body);
    if (!match.hasMatch())
        return std::nullopt;
    // The whole match is cut after a colon, space and quote: "message": "Bad key" gives Bad key,
    // while a match written without exactly that gap, such as "message":"x", gives nothing.
    const QString matched = match.captured(0);
    const qsizetype quote = matched.indexOf(QLatin1String(": \""));
    if (quote < 0)
        return std::nullopt;
    return matched.mid(quote + 3);
}

} // namespace

QUrl GeminiProvider::vendorHost()
{
    return QUrl(QStringLiteral("https://generativelanguage.googleapis.com"));
}

GeminiProvider::GeminiProvider(QString apiKey, QString model, AIEndpoint endpoint)
    : HttpAIProvider(std::move(apiKey), std::move(model), std::move(endpoint),
                     {AIStreamFormat::ErrorBody::first51Lines, &GeminiProvider::parseErrorMessage,
                      &GeminiProvider::parseChunk, &ProviderJson::streamError})
{
}

AIHttpRequest GeminiProvider::makeRequest(const QList<AIMessage> &messages,
                                          const QString &systemPrompt, int maxTokens) const
{
    QJsonArray turns;
    QString lastRole;
    // Every role other than user is sent as model.
    for (const AIMessage &message : messagesToSend(messages, WordlessMessages::emptyLeftOut)) {
        const QString role = message.role == AIMessage::Role::user ? QStringLiteral("user")
                                                                   : QStringLiteral("model");
        const QJsonObject part{{QStringLiteral("text"), message.content}};
        // Consecutive messages of one role become parts of a single turn: user, user, assistant
        // gives a user turn with two parts and then a model turn.
        if (!turns.isEmpty() && role == lastRole) {
            QJsonObject last = turns.last().toObject();
            QJsonArray parts = last.value(QLatin1String("parts")).toArray();
            parts.append(part);
            last.insert(QStringLiteral("parts"), parts);
            turns.replace(turns.size() - 1, last);
        } else {
            turns.append(QJsonObject{{QStringLiteral("role"), role},
                                     {QStringLiteral("parts"), QJsonArray{part}}});
            lastRole = role;
        }
    }
    // Nothing left to send makes the request fail here, before any address or header is built.
    if (turns.isEmpty())
        throw AIError::invalidResponse();
    // A conversation that opens with the model gets a user turn of one space before it: assistant,
    // user becomes user " ", model, user.
    if (turns.first().toObject().value(QLatin1String("role")).toString() != QLatin1String("user"))
        turns.prepend(QJsonObject{
            {QStringLiteral("role"), QStringLiteral("user")},
            {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), " "}}}}});
    const QJsonObject body{
        {QStringLiteral("contents"), turns},
        {QStringLiteral("systemInstruction"),
         QJsonObject{{QStringLiteral("parts"),
                      QJsonArray{QJsonObject{{QStringLiteral("text"), systemPrompt}}}}}},
        {QStringLiteral("generationConfig"),
         QJsonObject{{QStringLiteral("maxOutputTokens"), maxTokens}}},
    };

    // The model name is percent-encoded whole, so a slash in it becomes %2F instead of adding a
    // path segment.
    const QString encodedModel = QString::fromLatin1(QUrl::toPercentEncoding(model()));
    // alt=sse in the query makes the method answer as server-sent events.
    return request(vendorHost(),
                   QStringLiteral("/v1beta/models/%1:streamGenerateContent").arg(encodedModel),
                   QStringLiteral("alt=sse"),
                   {
                       {"Content-Type", "application/json"},
                       {"x-goog-api-key", apiKey().toUtf8()},
                   },
                   ProviderJson::compact(body));
}

QString GeminiProvider::firstLine(const QString &text)
{
    // Keeps the text before the first line feed and hands it to Graphemes::left with a limit of
    // 200.
    return Graphemes::left(text.section(QLatin1Char('\n'), 0, 0), 200);
}

std::optional<QString> GeminiProvider::parseErrorMessage(const QString &body)
{
    // JSON is tried first; the pattern is used only when no message comes out of it, as with a
    // body cut short by the 51-line limit so that it no longer parses.
    std::optional<QString> message = messageInJson(body);
    if (!message)
        message = messageByPattern(body);
    if (!message)
        return std::nullopt;
    return firstLine(*message);
}

std::optional<QString> GeminiProvider::parseChunk(const QString &payload)
{
    const std::optional<QJsonObject> event = ProviderJson::object(payload);
    if (!event)
        return std::nullopt;
    // The text is candidates[0].content.parts[0].text; any step of the wrong JSON type gives
    // nothing rather than an empty chunk.
    const std::optional<QJsonObject> candidate =
        firstObject(event->value(QLatin1String("candidates")));
    if (!candidate)
        return std::nullopt;
    const QJsonValue content = candidate->value(QLatin1String("content"));
    if (!content.isObject())
        return std::nullopt;
    const std::optional<QJsonObject> part =
        firstObject(content.toObject().value(QLatin1String("parts")));
    if (!part)
        return std::nullopt;
    const QJsonValue text = part->value(QLatin1String("text"));
    if (!text.isString())
        return std::nullopt;
    return text.toString();
}
