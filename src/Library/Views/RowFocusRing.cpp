/*
 * Decides whether a sidebar or notes-list row should show the keyboard focus ring, and paints that
 * ring as a rounded outline two pixels wide. draw saves and restores the painter around its own
 * pen, brush and antialiasing settings.
 */
#include "Library/Views/RowFocusRing.h"

#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace RowFocusRing {

bool shows(const QStyleOptionViewItem &option)
{
    return (option.state & QStyle::State_HasFocus) && option.widget &&
        option.widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void draw(QPainter *painter, const QRectF &row, const QPalette &palette, bool onSelection,
          qreal radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const QColor colour =
        palette.color(onSelection ? QPalette::HighlightedText : QPalette::Highlight);
    constexpr qreal width = 2;
    painter->setPen(QPen(colour, width));
    // Inside the row, clear of its neighbours.
    const qreal inset = width / 2 + (onSelection ? 1 : 0);
    // With a width of 2, the inset is 1 on a plain row, so the pen's outer edge meets the row's
    // edge. On a selected row it is 2, which leaves one pixel of fill outside the ring.
    painter->drawRoundedRect(row.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter->restore();
}

} // namespace RowFocusRing
