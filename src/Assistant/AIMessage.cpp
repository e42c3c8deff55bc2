/*
 * Makes messages with a fresh random id and the current local time, and converts roles to and from
 * their names through one static table.
 */
#include "Assistant/AIMessage.h"

#include "Base/RawValueTable.h"

namespace {

const RawValueTable<AIMessage::Role, QString> &roles()
{
    static const RawValueTable<AIMessage::Role, QString> rows{
        {AIMessage::Role::user, QStringLiteral("user")},
        {AIMessage::Role::assistant, QStringLiteral("assistant")},
        {AIMessage::Role::system, QStringLiteral("system")},
    };
    return rows;
}

} // namespace

AIMessage AIMessage::make(Role role, const QString &content, bool isStreaming)
{
    AIMessage message;
    // Each make gets a new random id, so two messages with equal content still have different ids.
    message.id = QUuid::createUuid();
    message.role = role;
    message.content = content;
    // Local time, not UTC.
    message.timestamp = QDateTime::currentDateTime();
    message.isStreaming = isStreaming;
    return message;
}

QString AIMessage::rawValue(Role role)
{
    return roles().rawValue(role);
}

std::optional<AIMessage::Role> AIMessage::roleFromRawValue(const QString &text)
{
    // Any name not in the table gives none.
    return roles().fromRawValue(text);
}
