#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What kind of image a file's bytes hold, read from their signature, never
// from the file's name: "image/png", "image/jpeg", "image/gif" or
// "image/webp"; nothing for anything else (text, HEIC, a truncated header).
namespace ImageFileType {

std::optional<QString> sniffMIMEType(QByteArrayView bytes);

} // namespace ImageFileType
