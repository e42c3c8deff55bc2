#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace StrictUtf8 {

// The text of bytes that are valid UTF-8 from first to last, or nothing.
// QString::fromUtf8 would replace invalid sequences silently, and a
// stateful decoder would keep a sequence cut off at the end back for a
// next chunk that never comes; both would hide a damaged or foreign file.
std::optional<QString> decode(QByteArrayView bytes);

} // namespace StrictUtf8
