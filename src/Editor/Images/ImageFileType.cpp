/*
 * Compares the leading bytes with fixed signatures in turn, checking the length wherever bytes are
 * indexed directly, so a short or empty buffer gives nothing.
 */
#include "Editor/Images/ImageFileType.h"

namespace ImageFileType {

std::optional<QString> sniffMIMEType(QByteArrayView bytes)
{
    static const QByteArrayView png("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith(png))
        return QStringLiteral("image/png");
    if (bytes.size() >= 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 &&
        quint8(bytes[2]) == 0xFF)
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith(QByteArrayView("GIF87a")) || bytes.startsWith(QByteArrayView("GIF89a")))
        return QStringLiteral("image/gif");
    // WebP needs twelve bytes, and the size test comes first so that sliced(8, 4) is never asked
    // to read past a shorter buffer.
    if (bytes.size() >= 12 && bytes.startsWith(QByteArrayView("RIFF")) &&
        bytes.sliced(8, 4) == QByteArrayView("WEBP"))
        return QStringLiteral("image/webp");
    return std::nullopt;
}

} // namespace ImageFileType
