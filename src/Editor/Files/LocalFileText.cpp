/*
 * Converts between a tracked file's bytes and the editor's text. decode() removes a leading UTF-8
 * byte order mark, refuses bytes that are not strict UTF-8, and turns every line break into "\n"
 * while recording the file's first break. encode() writes each "\n" back as that break and
 * restores the mark.
 */
#include "Editor/Files/LocalFileText.h"

#include "Platform/StrictUtf8.h"

namespace LocalFileText {

namespace {

const QByteArrayView byteOrderMark("\xEF\xBB\xBF", 3);

// The earlier of the first CR and the first LF decides. "a\r\nb" gives crlf, "a\nb\r" gives lf,
// and a CR as the final byte gives cr.
LineEnding firstLineEnding(QByteArrayView bytes)
{
    const qsizetype at = bytes.indexOf('\r');
    const qsizetype lf = bytes.indexOf('\n');
    if (at < 0 || (lf >= 0 && lf < at))
        return LineEnding::lf;
    if (at + 1 < bytes.size() && bytes[at + 1] == '\n')
        return LineEnding::crlf;
    return LineEnding::cr;
}

} // namespace

std::optional<Decoded> decode(QByteArrayView bytes)
{
    Decoded decoded;
    if (bytes.startsWith(byteOrderMark)) {
        decoded.format.hasByteOrderMark = true;
        bytes = bytes.sliced(byteOrderMark.size());
    }
    std::optional<QString> text = StrictUtf8::decode(bytes);
    if (!text)
        return std::nullopt;
    decoded.format.lineEnding = firstLineEnding(bytes);
    // CRLF is replaced first so that "\r\n" becomes a single "\n" rather than two. With mixed
    // breaks, every break is later written back as the first kind.
    if (text->contains(u'\r')) {
        text->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text->replace(u'\r', u'\n');
    }
    decoded.text = std::move(*text);
    return decoded;
}

QByteArray encode(const QString &text, const Format &format)
{
    QByteArray bytes;
    if (format.hasByteOrderMark)
        bytes.append(byteOrderMark);
    switch (format.lineEnding) {
    case LineEnding::lf:
        bytes.append(text.toUtf8());
        break;
    case LineEnding::crlf:
        bytes.append(QString(text).replace(u'\n', QStringLiteral("\r\n")).toUtf8());
        break;
    case LineEnding::cr:
        bytes.append(QString(text).replace(u'\n', u'\r').toUtf8());
        break;
    }
    return bytes;
}

} // namespace LocalFileText
