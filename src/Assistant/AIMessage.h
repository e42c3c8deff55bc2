#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One message of an assistant conversation. Lists key their rows by id;
// messages have no equality.
struct AIMessage
{
    enum class Role {
        user,
        assistant,
        system,
    };

    QUuid id;
    Role role = Role::user;
    // An assistant reply grows chunk by chunk while it streams.
    QString content;
    QDateTime timestamp;
    // True while chunks may still arrive for this message.
    bool isStreaming = false;

    // A new message with a fresh id, stamped now.
    static AIMessage make(Role role, const QString &content, bool isStreaming = false);

    // "user", "assistant", "system".
    static QString rawValue(Role role);
    // Exactly one of the raw values (case-sensitive); none otherwise.
    static std::optional<Role> roleFromRawValue(const QString &rawValue);
};
