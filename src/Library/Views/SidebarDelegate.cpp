/*
 * Paints each sidebar row in place of the default item look. paint reads the row's kind and data
 * roles from the tree item and asks the controller whether the row's filter is the chosen one. It
 * then draws in layers: a tinted background for the chosen row, the focus ring, the drop-hover
 * outline, then the icon, an optional count capsule at the right, and the elided name between
 * them. Group headings and the new-folder row return early with only their own parts drawn.
 * sizeHint keeps the base width and sets the height from the font.
 */
#include "Library/Views/SidebarDelegate.h"

#include "Base/UISize.h"
#include "Library/SidebarController.h"
#include "Library/Views/LibraryIcons.h"
#include "Library/Views/NoteRowDelegate.h"
#include "Library/Views/RowFocusRing.h"
#include "Library/Views/SidebarRows.h"

#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

using namespace SidebarRows;

namespace {

// The accent is the palette's highlight colour, so it follows whichever palette is in use.
QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

} // namespace

SidebarDelegate::SidebarDelegate(SidebarController &controller, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_controller(controller)
{
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Every kind gets the same height, the font's line height plus ten: a 16-pixel line gives a
    // 26-pixel row.
    const int base = QFontMetrics(option.font).height();
    size.setHeight(RowKind(index.data(KindRole).toInt()) == RowKind::group ? base + 10 : base + 10);
    return size;
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const auto *tree = static_cast<const QTreeWidget *>(option.widget);
    QTreeWidgetItem *item = tree->itemFromIndex(index);
    const RowKind kind = kindOf(item);
    const QPalette &palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // One pixel off the top and bottom keeps neighbouring rounded rows apart; four pixels are also
    // trimmed off the right side.
    QRect row = option.rect.adjusted(0, 1, -4, -1);

    if (kind == RowKind::group) {
        QFont font = option.font;
        // Headings use 85% of the row font, demi-bold, in the text colour at 55% opacity. They are
        // aligned to the row's bottom, so they sit just above the rows they head.
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        QColor colour = palette.color(QPalette::Text);
        colour.setAlphaF(0.55);
        painter->setPen(colour);
        painter->drawText(row.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom, item->text(0));
        painter->restore();
        return;
    }
    const bool focused = RowFocusRing::shows(option);
    if (kind == RowKind::newFolder) {
        // The row's control draws itself; the focus is the row's.
        if (focused)
            RowFocusRing::draw(painter, row, palette, false, 6);
        painter->restore();
        return;
    }

    // The same test also switches the icon and the name to the accent colour further down.
    const bool chosen = m_controller.isChosen(filterOf(item));
    if (chosen) {
        QColor fill = accent(palette);
        fill.setAlphaF(0.15);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(row), 6, 6);
        painter->fillPath(shape, fill);
    }
    if (focused)
        RowFocusRing::draw(painter, row, palette, false, 6);
    // The tree sets DropHoverRole while a drag hovers over this row. The 2-pixel pen is inset by
    // 1, so the outline stays inside the row.
    if (item->data(0, DropHoverRole).toBool()) {
        painter->setPen(QPen(accent(palette), 2));
        painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 6, 6);
    }
    const QColor foreground = chosen ? accent(palette) : palette.color(QPalette::Text);
    // Icons are the font height minus two. They are drawn for the paint device's pixel ratio,
    // which falls back to 1 when there is no device.
    const int iconSize = QFontMetrics(option.font).height() - 2;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    int x = row.left() + 4;
    const QString icon = item->data(0, IconRole).toString();
    if (!icon.isEmpty()) {
        painter->drawPixmap(x, row.center().y() - iconSize / 2,
                            LibraryIcons::tinted(icon, foreground, iconSize, dpr));
        x += iconSize + 6;
    }

    int right = row.right() - 4;
    const qint64 count = item->data(0, CountRole).toLongLong();
    // A zero count, or a row with no CountRole (read as 0), gets no capsule.
    if (count >= 1) {
        const QFont countFont = NoteRowDelegate::font(UISize::scaledSize(10));
        const QFontMetrics metrics(countFont);
        const QString text = QString::number(count);
        // The capsule is the number's width plus 12 and the count font's height plus 4,
        // right-aligned to `right` and centred vertically. A number 14 pixels wide with a 13-pixel
        // font height gives a 26 by 17 capsule; a radius of half the height rounds its ends.
        const QRect capsule(right - metrics.horizontalAdvance(text) - 12,
                            row.center().y() - (metrics.height() + 4) / 2,
                            metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
        QColor fill = palette.color(QPalette::Text);
        fill.setAlphaF(0.08);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(capsule, capsule.height() / 2.0, capsule.height() / 2.0);
        QColor secondary = palette.color(QPalette::Text);
        secondary.setAlphaF(0.62);
        painter->setPen(secondary);
        painter->setFont(countFont);
        painter->drawText(capsule, Qt::AlignCenter, text);
        // The name's space then ends 6 pixels left of the capsule.
        right = capsule.left() - 6;
    }
    painter->setPen(foreground);
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    // Elision uses the same width as the text rectangle, so the name never runs into the capsule.
    painter->drawText(QRect(x, row.top(), right - x, row.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(item->text(0), Qt::ElideRight, right - x));
    painter->restore();
}
