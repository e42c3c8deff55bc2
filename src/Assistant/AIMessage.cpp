#include "Assistant/AIMessage.h"

AIMessage AIMessage::make(Role role, const QString &content, bool isStreaming)
{
    AIMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.content = content;
    message.timestamp = QDateTime::currentDateTime();
    message.isStreaming = isStreaming;
    return message;
}

QString AIMessage::rawValue(Role role)
{
    switch (role) {
    case Role::user:
        return QStringLiteral("user");
    case Role::assistant:
        return QStringLiteral("assistant");
    case Role::system:
        break;
    }
    return QStringLiteral("system");
}

std::optional<AIMessage::Role> AIMessage::roleFromRawValue(const QString &text)
{
    for (Role role : {Role::user, Role::assistant, Role::system}) {
        if (rawValue(role) == text)
            return role;
    }
    return std::nullopt;
}
