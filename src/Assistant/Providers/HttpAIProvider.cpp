/*
 * Holds what every HTTP provider shares and turns a subclass's makeRequest into a stream.
 * streamMessage hands a request builder to HttpEventStream. request fills in the address, key,
 * timeout and limits from the stored endpoint. messagesToSend filters the conversation before a
 * subclass builds its body.
 */
#include "Assistant/Providers/HttpAIProvider.h"

#include "Assistant/Providers/HttpEventStream.h"

#include <utility>

HttpAIProvider::HttpAIProvider(QString apiKey, QString model, AIEndpoint endpoint,
                               AIStreamFormat format)
    : m_apiKey(std::move(apiKey))
    , m_model(std::move(model))
    , m_endpoint(std::move(endpoint))
    , m_format(format)
{
}

std::unique_ptr<AIStream> HttpAIProvider::streamMessage(const QList<AIMessage> &messages,
                                                        const QString &systemPrompt,
                                                        int maxTokens) const
{
    // The builder runs inside HttpEventStream's constructor, before this call returns, so
    // capturing the arguments by reference is enough; an AIError it throws is kept by the stream
    // rather than thrown here.
    return std::make_unique<HttpEventStream>(
        [&] { return makeRequest(messages, systemPrompt, maxTokens); }, m_format);
}

AIHttpRequest HttpAIProvider::request(const QUrl &vendorHost, const QString &encodedPath,
                                      const QString &query,
                                      QList<std::pair<QByteArray, QByteArray>> headers,
                                      const QByteArray &body) const
{
    AIHttpRequest request;
    request.url = m_endpoint.address(vendorHost, encodedPath, query);
    request.headers = std::move(headers);
    request.body = body;
    request.secret = m_apiKey;
    request.transferTimeout = m_endpoint.transferTimeout;
    request.limits = m_endpoint.limits;
    return request;
}

QList<AIMessage> HttpAIProvider::messagesToSend(const QList<AIMessage> &messages,
                                                WordlessMessages wordless)
{
    QList<AIMessage> sent;
    sent.reserve(messages.size());
    for (const AIMessage &message : messages) {
        // System messages are dropped whatever wordless says. With blankLeftOut, a text of only
        // spaces and line breaks is dropped too, while emptyLeftOut drops only a text of length
        // zero.
        if (message.role == AIMessage::Role::system)
            continue;
        if (wordless == WordlessMessages::emptyLeftOut && message.content.isEmpty())
            continue;
        if (wordless == WordlessMessages::blankLeftOut && message.content.trimmed().isEmpty())
            continue;
        sent.append(message);
    }
    return sent;
}
