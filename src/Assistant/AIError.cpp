#include "Assistant/AIError.h"

#include <utility>

AIError::AIError(Kind kind, const QString &text, int statusCode,
                 std::optional<QString> serviceMessage)
    : AppError(text)
    , m_kind(kind)
    , m_statusCode(statusCode)
    , m_serviceMessage(std::move(serviceMessage))
{
}

AIError AIError::httpError(int statusCode, const std::optional<QString> &message)
{
    QString text = QStringLiteral("HTTP ") + QString::number(statusCode);
    if (message)
        text += QStringLiteral(": ") + *message;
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
