/*
 * A widget whose single box layout runs left to right or top to bottom, switched on each resize by
 * comparing the width given with the width the visible widgets need side by side.
 * minimumSizeHint() asks only for the widest widget's width, so a parent may narrow the row until
 * it stacks.
 */
#include "Base/Views/StackingRow.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include <algorithm>

StackingRow::StackingRow(QWidget *parent)
    : QWidget(parent)
    , m_row(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
}

bool StackingRow::isStacked() const
{
    return m_row->direction() == QBoxLayout::TopToBottom;
}

int StackingRow::sideBySideWidth() const
{
    int width = 0;
    int shown = 0;
    for (int i = 0; i < m_row->count(); ++i) {
        QLayoutItem *item = m_row->itemAt(i);
        // Spacers and hidden widgets, whose items report empty, are left out of the sum.
        if (!item->widget() || item->isEmpty())
            continue;
        width += item->minimumSize().width();
        ++shown;
    }
    const QMargins margins = m_row->contentsMargins();
    // For example, minimums of 80 and 120 with spacing 6 and margins of 4 and 4 give 80 + 120 + 6
    // + 8 = 218, so a width of 217 stacks the widgets.
    return width + std::max(shown - 1, 0) * std::max(m_row->spacing(), 0) + margins.left() +
        margins.right();
}

int StackingRow::widestWidth() const
{
    int width = 0;
    for (int i = 0; i < m_row->count(); ++i) {
        QLayoutItem *item = m_row->itemAt(i);
        // Only the widest single widget counts here, because once stacked each widget has the full
        // width to itself.
        if (item->widget() && !item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    }
    const QMargins margins = m_row->contentsMargins();
    return width + margins.left() + margins.right();
}

QSize StackingRow::minimumSizeHint() const
{
    // The height is the one of the present arrangement, which follows the
    // width the row was given.
    return {widestWidth(), m_row->totalMinimumSize().height()};
}

void StackingRow::resizeEvent(QResizeEvent *event)
{
    // Only the width given decides, never the arrangement itself: the row
    // settles at once.
    const auto direction = event->size().width() < sideBySideWidth() ? QBoxLayout::TopToBottom
                                                                     : QBoxLayout::LeftToRight;
    // The direction is set only when it changes, so a resize that keeps the arrangement does not
    // disturb the layout.
    if (direction != m_row->direction())
        m_row->setDirection(direction);
    QWidget::resizeEvent(event);
}
