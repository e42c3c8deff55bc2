/*
 * Holds the bytes after the last line feed between calls to feed() and joins them to the next
 * piece, so a line is decoded only once it is complete.
 */
#include "Assistant/LineSplitter.h"

QString LineSplitter::decode(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QStringList LineSplitter::feed(QByteArrayView bytes)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        const QByteArrayView piece = bytes.sliced(start, i - start);
        if (m_pending.isEmpty()) {
            lines.append(decode(piece));
        } else {
            m_pending.append(piece);
            lines.append(decode(m_pending));
            m_pending.clear();
        }
        start = i + 1;
    }
    // Whatever follows the last line feed waits here: feeding "ab\r" and then "\ncd" gives "ab"
    // and leaves "cd" for finish().
    m_pending.append(bytes.sliced(start));
    return lines;
}

std::optional<QString> LineSplitter::finish()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    const QString line = decode(m_pending);
    m_pending.clear();
    return line;
}
