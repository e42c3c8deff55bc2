/*
 * Lays out and paints the button by hand. A plus icon sized from the font sits after the left
 * padding, and the elided label follows it. A rounded fill appears on hover or press, and an
 * outline on keyboard focus. The size hints use the same metrics as the paint, so the measured
 * width fits what is drawn.
 */
#include "Library/Views/NewFolderButton.h"

#include "Library/Views/LibraryIcons.h"

#include <QPainter>
#include <QPainterPath>

QSize NewFolderButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The width is padding on each side, the icon, the gap and the full label. For example, a 16
    // px font height gives 4+4+14+6, or 28, plus the label's advance, and a height of 24.
    return QSize(2 * padding + iconSize() + spacing + metrics.horizontalAdvance(text()),
                 metrics.height() + 8);
}

QSize NewFolderButton::minimumSizeHint() const
{
    // The minimum drops the label altogether; textRect then elides it down to nothing.
    return QSize(2 * padding + iconSize(), fontMetrics().height() + 8);
}

QRect NewFolderButton::iconRect() const
{
    return QRect(padding, (height() - iconSize()) / 2, iconSize(), iconSize());
}

QRect NewFolderButton::textRect() const
{
    const int left = iconRect().right() + 1 + spacing;
    return QRect(left, 0, qMax(0, width() - padding - left), height());
}

void NewFolderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    // The half-pixel insets put the 1 px outline on whole pixels; the right edge is pulled in
    // further than the left.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 1.5, -4.5, -1.5);
    if (underMouse() || isDown()) {
        QColor fill = colours.color(QPalette::Text);
        // Pressed is twice as strong as the hover tint.
        fill.setAlphaF(isDown() ? 0.12 : 0.06);
        QPainterPath path;
        path.addRoundedRect(shape, 6, 6);
        painter.fillPath(path, fill);
    }
    // Outlined only when the keyboard brought the focus here, as the
    // style does for its own buttons.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(colours.color(QPalette::Highlight), 1));
        painter.drawRoundedRect(shape, 6, 6);
    }
    const QColor colour = colours.color(QPalette::PlaceholderText);
    painter.drawPixmap(
        iconRect().topLeft(),
        LibraryIcons::tinted(QStringLiteral("plus"), colour, iconSize(), devicePixelRatioF()));
    painter.setPen(colour);
    const QRect area = textRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}
