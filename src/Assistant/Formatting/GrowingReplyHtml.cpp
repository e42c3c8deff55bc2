#include "Assistant/Formatting/GrowingReplyHtml.h"

#include "Assistant/Formatting/InlineMarkdown.h"

QString GrowingReplyHtml::html(const QString &reply)
{
    const bool continues = reply.size() >= m_finished &&
        QStringView(reply).left(m_finished) == QStringView(m_reply).left(m_finished);
    if (!continues) {
        m_finished = 0;
        m_finishedHtml.clear();
    }
    m_reply = reply;
    for (;;) {
        const qsizetype feed = reply.indexOf(QLatin1Char('\n'), m_finished);
        if (feed < 0)
            break;
        QStringView line = QStringView(reply).sliced(m_finished, feed - m_finished);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        m_finishedHtml += InlineMarkdown::lineToHtml(line, m_work);
        m_finishedHtml += QLatin1String("<br>");
        m_finished = feed + 1;
    }
    return m_finishedHtml +
        InlineMarkdown::lineToHtml(QStringView(reply).sliced(m_finished), m_work);
}
