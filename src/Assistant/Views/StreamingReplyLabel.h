#pragma once

#include "Assistant/Formatting/GrowingReplyHtml.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;

// Puts a reply's inline Markdown into a rich-text label. While the reply
// streams, a chunk can arrive many times a second and laying out the label
// costs as much as its whole text: the label is then set at once for the
// first chunk and after that at most once per interval, always ending with
// the latest text. A finished reply is shown at once.
class StreamingReplyLabel : public QObject
{
    Q_OBJECT
public:
    static constexpr int intervalMilliseconds = 80;

    explicit StreamingReplyLabel(QLabel *label);

    void show(const QString &reply, bool streaming);
    // Sets HTML that is no reply (a placeholder, a user's text) at once; a
    // reply still waiting for the interval is dropped.
    void showOther(const QString &html);
    // Steps of formatting done so far; tests compare how they grow.
    qint64 formattingWork() const { return m_html.work(); }

private:
    void flush();

    QPointer<QLabel> m_label;
    GrowingReplyHtml m_html;
    QTimer m_timer;
    QString m_pending;
    bool m_dirty = false;
};
