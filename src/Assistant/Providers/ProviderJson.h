#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Small JSON readings the three providers share.
namespace ProviderJson {

// The object the text holds as JSON, or nothing (not JSON, or another kind).
std::optional<QJsonObject> object(const QString &text);
// The string at "error" → "message" of an object, or nothing.
std::optional<QString> errorMessage(const QJsonObject &object);
// The same in an error body that holds a JSON object, whole.
std::optional<QString> errorMessageInBody(const QString &body);
// The message of an error event inside a stream: a payload object with an
// "error" member, or with "type" "error". Without a usable message the
// text of an invalid response stands in.
std::optional<QString> streamError(const QString &payload);
// The compact JSON text of an object.
QByteArray compact(const QJsonObject &object);

} // namespace ProviderJson
