#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// Cuts a body that arrives in pieces into lines. Bytes are split at each
// line feed and a carriage return before it is dropped, and only then is a
// line decoded as UTF-8, so a CRLF or a multi-byte character torn apart by
// two reads comes out whole.
//
// A line may be given a longest size: a line that grows past it (with or
// without its line feed) is not kept; the splitter then holds no more bytes,
// reports the overflow and gives no further lines.
class LineSplitter
{
public:
    // No limit when maxLineBytes is negative.
    explicit LineSplitter(qsizetype maxLineBytes = -1);

    // The lines completed by these bytes, in order, without their breaks.
    QStringList feed(QByteArrayView bytes);
    // The last line, when the body ended without a line feed after it.
    std::optional<QString> finish();

    // Whether a line went past the longest size.
    bool overflowed() const { return m_overflowed; }
    // Bytes held for the line not finished yet.
    qsizetype pendingBytes() const { return m_pending.size(); }

private:
    static QString decode(QByteArrayView line);
    bool fits(qsizetype lineBytes);

    QByteArray m_pending;
    qsizetype m_maxLineBytes;
    bool m_overflowed = false;
};
