/*
 * A flow layout: items sit at their size hints left to right and wrap when the next would pass the
 * right edge. arrange serves both setGeometry, which places, and heightForWidth, which only
 * measures, so the measured height matches the rows placed. sizeHint assumes a single row and
 * minimumSize the widest item alone; empty items are skipped everywhere.
 */
#include "Assistant/Views/WrappingRow.h"

#include <QWidget>

WrappingRow::WrappingRow(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrappingRow::~WrappingRow()
{
    // The layout owns its items, so each is taken out and deleted; takeAt returns null on an empty
    // list, ending the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingRow::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *WrappingRow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *WrappingRow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int WrappingRow::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRow::sizeHint() const
{
    // All in one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The gap only falls between shown items: three of width 40 with gap 6 give 132.
        width += hint.width() + (shown++ > 0 ? m_gap : 0);
        height = qMax(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(),
                 height + margins.top() + margins.bottom());
}

QSize WrappingRow::minimumSize() const
{
    // The widest item alone on its row.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void WrappingRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRow::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A row's first item is always placed, so one wider than the area gets its own row instead
        // of wrapping forever. With area x 0, width 100, gap 6 and two items of 50, the second
        // would end at 106 and wraps.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), QSize(qMin(hint.width(), area.width()),
                                                        hint.height())));
        x += hint.width() + m_gap;
        rowHeight = qMax(rowHeight, hint.height());
    }
    const QMargins margins = contentsMargins();
    // y + rowHeight is the bottom of the last row; subtracting rect.y counts the top margin
    // through area.y, and the bottom margin is added.
    return y + rowHeight - rect.y() + margins.bottom();
}
