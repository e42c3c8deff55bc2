/*
 * Builds assistant failures through named factories, each fixing the kind and text. The four limit
 * failures pick a Polish or English text when they are made. Only httpError sets a status and a
 * service message; the other factories leave the status at 0 and no service message.
 * withSecretMasked makes a copy with the key hidden in both texts, keeping the kind and status.
 */
#include "Assistant/AIError.h"

#include "Base/AppLanguage.h"

#include <utility>

AIError::AIError(Kind kind, const QString &text, int statusCode,
                 std::optional<QString> serviceMessage)
    : AppError(text)
    , m_kind(kind)
    , m_statusCode(statusCode)
    , m_serviceMessage(std::move(serviceMessage))
{
}

QString AIError::maskSecret(const QString &text, const QString &secret)
{
    // An empty secret, or one the text does not hold, returns the text untouched.
    if (secret.isEmpty() || !text.contains(secret))
        return text;
    // Works on a copy because the argument is const. Every occurrence is replaced, with a
    // case-sensitive match.
    return QString(text).replace(secret, QStringLiteral("••••••••"));
}

AIError AIError::withSecretMasked(const QString &secret) const
{
    // A local copy, so this error itself stays unchanged.
    std::optional<QString> serviceMessage = m_serviceMessage;
    if (serviceMessage)
        serviceMessage = maskSecret(*serviceMessage, secret);
    // message() is the text kept by AppError. Kind and status carry over as they are.
    return AIError(m_kind, maskSecret(message(), secret), m_statusCode, std::move(serviceMessage));
}

AIError AIError::httpError(int statusCode, const std::optional<QString> &message)
{
    // For example, status 429 with message "rate limited" gives "HTTP 429: rate limited", and no
    // message gives "HTTP 429".
    QString text = QStringLiteral("HTTP ") + QString::number(statusCode);
    if (message)
        text += QStringLiteral(": ") + *message;
    // The service's words are also kept apart from the "HTTP" prefix, so callers can show them
    // alone.
    return AIError(Kind::httpError, text, statusCode, message);
}

AIError AIError::streamingError(const QString &message)
{
    return AIError(Kind::streamingError, message);
}

AIError AIError::noAPIKey()
{
    return AIError(Kind::noAPIKey, QStringLiteral("Configure API key in Settings → AI Assistant"));
}

AIError AIError::invalidResponse()
{
    return AIError(Kind::invalidResponse, QStringLiteral("Invalid response from AI provider"));
}

AIError AIError::cancelled()
{
    return AIError(Kind::cancelled, QStringLiteral("Cancelled"));
}

AIError AIError::networkError(const QString &description)
{
    return AIError(Kind::networkError, description);
}

AIError AIError::tookTooLong()
{
    // Kind networkError, so code that branches on kind treats a timeout like a dropped connection.
    return AIError(Kind::networkError,
                   AppLanguage::pick(QStringLiteral("Dostawca AI odpowiadał zbyt długo, więc "
                                                    "odpowiedź została przerwana."),
                                     QStringLiteral("The AI provider took too long to answer, so "
                                                    "the reply was stopped.")));
}

AIError AIError::notAnEventStream()
{
    // This one, lineTooLong and replyTooLarge all share the invalidResponse kind. Only their texts
    // tell them apart.
    return AIError(Kind::invalidResponse,
                   AppLanguage::pick(QStringLiteral("Zamiast dostawcy AI odpowiedziała inna strona "
                                                    "(może sieć wymaga zalogowania się). Sprawdź "
                                                    "połączenie z internetem."),
                                     QStringLiteral("Something other than the AI provider answered "
                                                    "(the network may ask you to sign in). Check "
                                                    "your internet connection.")));
}

AIError AIError::lineTooLong()
{
    return AIError(Kind::invalidResponse,
                   AppLanguage::pick(QStringLiteral("Odpowiedź dostawcy AI ma zbyt długi wiersz, "
                                                    "więc została przerwana."),
                                     QStringLiteral("The AI provider's answer has a line that is "
                                                    "too long, so it was stopped.")));
}

AIError AIError::replyTooLarge()
{
    return AIError(Kind::invalidResponse,
                   AppLanguage::pick(QStringLiteral("Odpowiedź dostawcy AI jest zbyt duża, więc "
                                                    "została przerwana."),
                                     QStringLiteral("The AI provider's answer is too large, so it "
                                                    "was stopped.")));
}
