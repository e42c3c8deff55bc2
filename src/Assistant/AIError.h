#pragma once

#include "Base/AppError.h"

#include <QString>

#include <optional>

// Why an assistant request failed. Every failure carries one English text
// (message(), which is also its errorDescription()), shown to the user as it
// is: the services' own messages are English too.
class AIError : public AppError
{
public:
    enum class Kind {
        // The service answered with a status other than 200.
        httpError,
        // The service reported an error inside an answer that began well.
        streamingError,
        noAPIKey,
        invalidResponse,
        cancelled,
        // The connection failed, was dropped or timed out.
        networkError,
    };

    // "HTTP <status>", followed by ": <message>" when a message is present,
    // even an empty one.
    static AIError httpError(int statusCode, const std::optional<QString> &message);
    static AIError streamingError(const QString &message);
    static AIError noAPIKey();
    static AIError invalidResponse();
    static AIError cancelled();
    // The HTTP client's own one-line description of the failure.
    static AIError networkError(const QString &description);
    // Answers cut off by the stream's limits, in the interface language:
    // one that took longer than the request may (a networkError), and a
    // 200 answer that is no event stream, holds a line too long or is too
    // large altogether (each an invalidResponse).
    static AIError tookTooLong();
    static AIError notAnEventStream();
    static AIError lineTooLong();
    static AIError replyTooLarge();

    Kind kind() const { return m_kind; }
    // The status of an httpError, else 0.
    int statusCode() const { return m_statusCode; }
    // The service's message of an httpError, if its error body held one.
    const std::optional<QString> &serviceMessage() const { return m_serviceMessage; }
    QString errorDescription() const { return message(); }

    // The same failure with every occurrence of the secret (the API key a
    // service may echo back) replaced by a mask, in the text and in the
    // service's message. An empty secret changes nothing.
    AIError withSecretMasked(const QString &secret) const;
    // The text with the secret replaced by the mask.
    static QString maskSecret(const QString &text, const QString &secret);

private:
    AIError(Kind kind, const QString &text, int statusCode = 0,
            std::optional<QString> serviceMessage = std::nullopt);

    Kind m_kind;
    int m_statusCode;
    std::optional<QString> m_serviceMessage;
};
