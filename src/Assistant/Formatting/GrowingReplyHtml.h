#pragma once

#include <QString>

// The HTML of a reply that grows at its end while it streams, as
// InlineMarkdown::toHtml gives it. Inline Markdown never spans a line break,
// so the lines already finished keep the HTML they were given and only the
// line still growing is formatted again. A reply that does not continue the
// last one is formatted from its start.
class GrowingReplyHtml
{
public:
    QString html(const QString &reply);

    // Steps of formatting done so far; tests compare how they grow.
    qint64 work() const { return m_work; }

private:
    // The reply last seen and how much of it is finished lines.
    QString m_reply;
    qsizetype m_finished = 0;
    // Their HTML, each line followed by <br>.
    QString m_finishedHtml;
    qint64 m_work = 0;
};
