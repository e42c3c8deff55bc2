#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The text of a Markdown file on disk as the editor holds it, and the way
// the file writes it. The editor works on text with "\n" line breaks only;
// the file's own line breaks (CRLF or CR) and a leading UTF-8 byte order
// mark are remembered and written back, so a file keeps its form.
namespace LocalFileText {

enum class LineEnding {
    lf,
    crlf,
    cr,
};

struct Format
{
    // The first line break of the file decides; a file without one is "\n".
    LineEnding lineEnding = LineEnding::lf;
    bool hasByteOrderMark = false;

    friend bool operator==(const Format &, const Format &) = default;
};

struct Decoded
{
    QString text;
    Format format;
};

// The text of the bytes with its line breaks made "\n" and the byte order
// mark taken off; nothing when the bytes are not valid UTF-8.
std::optional<Decoded> decode(QByteArrayView bytes);

// The bytes of the text in the format: each "\n" written as the format's
// line break, the byte order mark put back in front.
QByteArray encode(const QString &text, const Format &format);

} // namespace LocalFileText
