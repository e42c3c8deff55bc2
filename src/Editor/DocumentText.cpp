#include "Editor/DocumentText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

DocumentText::DocumentText(const QTextDocument &document)
    : m_document(&document)
{
}

QString DocumentText::text() const
{
    return m_document ? withLineFeeds(m_document->toRawText()) : m_kept;
}

qsizetype DocumentText::length() const
{
    // The document counts the paragraph mark that ends its last block.
    return m_document ? qsizetype(m_document->characterCount()) - 1 : m_kept.size();
}

QString DocumentText::part(TextRange range) const
{
    range = TextLines::clamped(range, length());
    if (!m_document)
        return m_kept.mid(range.start, range.length);
    // Block by block: a part of a line reads that line alone, not the
    // document's whole buffer of pieces as a cursor's selection would.
    QString read;
    read.reserve(range.length);
    qsizetype at = range.start;
    for (QTextBlock block = m_document->findBlock(int(at)); block.isValid() && at < range.end();
         block = block.next()) {
        const qsizetype blockStart = block.position();
        const QString line = block.text();
        const qsizetype upTo = std::min(range.end() - blockStart, qsizetype(line.size()));
        if (at - blockStart < upTo)
            read += QStringView(line).mid(at - blockStart, upTo - (at - blockStart));
        at = blockStart + line.size();
        if (at < range.end()) {
            // The break between this block and the next.
            read += QLatin1Char('\n');
            ++at;
        }
    }
    return withLineFeeds(std::move(read));
}

QString DocumentText::linesAround(TextRange range, qsizetype &start) const
{
    range = TextLines::clamped(range, length());
    if (!m_document) {
        const TextRange lines = TextLines::lineRange(m_kept, range);
        start = lines.start;
        return m_kept.mid(lines.start, lines.length);
    }
    const QTextBlock first = m_document->findBlock(int(range.start));
    // A range that ends right after a line break does not reach into the
    // line after it.
    const qsizetype lastCovered = range.length > 0 ? range.end() - 1 : range.start;
    const QTextBlock last = m_document->findBlock(int(lastCovered));
    start = first.position();
    // A block's length counts the paragraph mark after it, which the last
    // block has too but which is no character of the text.
    const qsizetype end = std::min(qsizetype(last.position()) + last.length(), length());
    return part({start, end - start});
}

void DocumentText::release()
{
    if (!m_document)
        return;
    m_kept = text();
    m_document = nullptr;
}

QString DocumentText::withLineFeeds(QString documentText)
{
    for (QChar &c : documentText) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == u'\r')
            c = QLatin1Char('\n');
    }
    return documentText;
}
