/*
 * Gathers bytes until each line feed, decodes the finished line and carries a partial line over to
 * the next feed in m_pending.
 */
#include "Assistant/Providers/LineSplitter.h"

LineSplitter::LineSplitter(qsizetype maxLineBytes)
    : m_maxLineBytes(maxLineBytes)
{
}

QString LineSplitter::decode(QByteArrayView line)
{
    // Only one carriage return, the one right before the line feed, is removed.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool LineSplitter::fits(qsizetype lineBytes)
{
    if (m_maxLineBytes < 0 || lineBytes <= m_maxLineBytes)
        return true;
    m_overflowed = true;
    // The buffer's memory is freed too, not just emptied, so an overflowing line leaves nothing
    // large behind.
    m_pending.clear();
    m_pending.squeeze();
    return false;
}

QStringList LineSplitter::feed(QByteArrayView bytes)
{
    QStringList lines;
    if (m_overflowed)
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        const QByteArrayView piece = bytes.sliced(start, i - start);
        // Example: feeding "ab\ncd" gives ["ab"] and keeps "cd"; feeding "e\n" then checks 2+1
        // bytes against the limit and gives "cde". Lines completed before an overflow are still
        // returned.
        if (!fits(m_pending.size() + piece.size()))
            return lines;
        if (m_pending.isEmpty()) {
            lines.append(decode(piece));
        } else {
            m_pending.append(piece);
            lines.append(decode(m_pending));
            m_pending.clear();
        }
        start = i + 1;
    }
    const QByteArrayView rest = bytes.sliced(start);
    if (fits(m_pending.size() + rest.size()))
        m_pending.append(rest);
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
