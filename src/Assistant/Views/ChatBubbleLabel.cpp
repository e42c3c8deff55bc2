#include "Assistant/Views/ChatBubbleLabel.h"

#include <QTextDocument>

#include <cmath>

ChatBubbleLabel::ChatBubbleLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int ChatBubbleLabel::idealWidth() const
{
    // A streamed reply only grows: once its lines are as wide as the column
    // allows, more text cannot make the bubble wider, so it is not laid out
    // a second time on every update.
    const bool alreadyWidest = font() == m_measuredFont && parentWidget() &&
        m_measuredWidth >= parentWidget()->width() && text().startsWith(m_measuredText);
    if (!alreadyWidest && (text() != m_measuredText || font() != m_measuredFont)) {
        QTextDocument document;
        document.setDefaultFont(font());
        document.setDocumentMargin(0);
        if (textFormat() == Qt::PlainText)
            document.setPlainText(text());
        else
            document.setHtml(text());
        m_measuredText = text();
        m_measuredFont = font();
        m_measuredWidth = int(std::ceil(document.idealWidth()));
    }
    const QMargins margins = contentsMargins();
    // A pixel or two of room against rounding between the measure and the
    // label's own layout.
    return m_measuredWidth + margins.left() + margins.right() + 2;
}

QSize ChatBubbleLabel::sizeHint() const
{
    const int width = idealWidth();
    return QSize(width, heightForWidth(width));
}

QSize ChatBubbleLabel::minimumSizeHint() const
{
    // A long word may be broken rather than widen the column.
    const QMargins margins = contentsMargins();
    return QSize(qMin(idealWidth(), 40 + margins.left() + margins.right()),
                 QLabel::minimumSizeHint().height());
}
