/*
 * Holds the newest reply and sets it on the label at once or after the single-shot timer. The
 * timeout flushes only if something is still pending, and each flush restarts the timer, opening a
 * fresh quiet interval.
 */
#include "Assistant/Views/StreamingReplyLabel.h"

#include <QLabel>

StreamingReplyLabel::StreamingReplyLabel(QLabel *label)
    : QObject(label)
    , m_label(label)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_dirty)
            flush();
    });
}

void StreamingReplyLabel::show(const QString &reply, bool streaming)
{
    m_pending = reply;
    m_dirty = true;
    // A streamed chunk inside an interval only replaces the pending text; a finished reply skips
    // the wait.
    if (streaming && m_timer.isActive())
        return;
    flush();
}

void StreamingReplyLabel::showOther(const QString &html)
{
    m_dirty = false;
    m_timer.stop();
    if (m_label)
        m_label->setText(html);
}

void StreamingReplyLabel::flush()
{
    m_dirty = false;
    if (m_label)
        m_label->setText(m_html.html(m_pending));
    // A burst of chunks right after this one waits for the interval.
    m_timer.start();
}
