#pragma once

#include "Assistant/Providers/AIEndpoint.h"
#include "Assistant/Providers/AIHttpRequest.h"
#include "Assistant/Providers/AIProviderService.h"
#include "Assistant/Providers/AIStreamFormat.h"

// What the three services' providers share: a key, a model, where to send,
// and the streaming pipeline. A service adds its request and its parsers.
class HttpAIProvider : public AIProviderService
{
public:
    const QString &apiKey() const { return m_apiKey; }
    const QString &model() const { return m_model; }

    // Runs the pipeline of HttpEventStream with this service's request and
    // format.
    std::unique_ptr<AIStream> streamMessage(const QList<AIMessage> &messages,
                                            const QString &systemPrompt, int maxTokens) const final;

    // The complete request, or an AIError when there is nothing to send.
    virtual AIHttpRequest makeRequest(const QList<AIMessage> &messages, const QString &systemPrompt,
                                      int maxTokens) const = 0;

protected:
    HttpAIProvider(QString apiKey, QString model, AIEndpoint endpoint, AIStreamFormat format);

    // A request to a path (already percent-encoded) and query under the
    // endpoint, with its timeout and a compact JSON body.
    AIHttpRequest request(const QUrl &vendorHost, const QString &encodedPath, const QString &query,
                          QList<std::pair<QByteArray, QByteArray>> headers,
                          const QByteArray &body) const;

    // Which messages without words a service is not sent. Each service takes
    // its own: one refuses a text of white space only, and an empty reply
    // (stopped before its first chunk) stays in the chat, so sending it would
    // make every later request fail.
    enum class WordlessMessages { sent, emptyLeftOut, blankLeftOut };

    // The conversation's messages a request carries, in order: none of the
    // system's (the system prompt is sent apart), and those without words
    // as the service takes them.
    static QList<AIMessage> messagesToSend(const QList<AIMessage> &messages,
                                           WordlessMessages wordless);

private:
    QString m_apiKey;
    QString m_model;
    AIEndpoint m_endpoint;
    AIStreamFormat m_format;
};
