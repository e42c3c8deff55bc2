/*
 * A checkable tool button that paints itself from the current palette: fill, frame, a focus
 * rectangle when needed, and centred elided text. Its size hints are font metrics plus fixed
 * padding.
 */
#include "Base/Views/SegmentButton.h"

#include <QPainter>

namespace {

constexpr int sidePadding = 8;
constexpr int verticalPadding = 4;

} // namespace

SegmentButton::SegmentButton(QWidget *parent)
    : QToolButton(parent)
{
    setCheckable(true);
    // WA_Hover makes the widget repaint as the pointer enters and leaves, so the hover fill chosen
    // by underMouse() in paintEvent follows the pointer.
    setAttribute(Qt::WA_Hover);
}

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // For example, text 40 px wide in a font 16 px high gives a hint of 56 × 24.
    return {metrics.horizontalAdvance(text()) + 2 * sidePadding,
            metrics.height() + 2 * verticalPadding};
}

QSize SegmentButton::minimumSizeHint() const
{
    // The minimum width keeps only the padding, so the text may be elided to nothing.
    return {2 * sidePadding, fontMetrics().height() + 2 * verticalPadding};
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    const bool chosen = isChecked();
    QColor fill = colours.color(chosen ? QPalette::Highlight : QPalette::Base);
    // An unchecked segment takes the Button colour while hovered or pressed; the checked one keeps
    // Highlight throughout.
    if (!chosen && (underMouse() || isDown()))
        fill = colours.color(QPalette::Button);
    const QRect area = rect();
    painter.fillRect(area, fill);
    painter.setPen(colours.color(chosen ? QPalette::Highlight : QPalette::Mid));
    // A one-pixel pen draws one pixel past the rectangle's right and bottom edges, hence the -1
    // adjustment to stay inside the widget.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // The dotted focus rectangle shows only once focus in this window has moved by keyboard, not
    // after a click.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(colours.color(chosen ? QPalette::HighlightedText : QPalette::Highlight),
                            1, Qt::DotLine));
        painter.drawRect(area.adjusted(2, 2, -3, -3));
    }
    painter.setPen(colours.color(chosen ? QPalette::HighlightedText : QPalette::ButtonText));
    painter.setFont(font());
    // The text gets half the side padding on each side, 4 px, so elision begins before the text
    // meets the frame.
    const QRect textArea = area.adjusted(sidePadding / 2, 0, -sidePadding / 2, 0);
    painter.drawText(textArea, Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}
