/*
 * Paints a selectable card for one interface size. The card shows a rounded miniature window with
 * a shaded strip on its right, bold "Aa" and two bars whose sizes come from metricsFor, and the
 * size's name centred below. All drawing happens in paintEvent, from the palette. setSelected and
 * refreshText only store state and ask for a repaint, and refreshText also asks for new geometry
 * because the caption's width feeds sizeHint.
 */
#include "App/Views/UISizeCard.h"

#include "Base/Views/ScaledFont.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int miniatureHeight = 56;
constexpr int captionGap = 4;
constexpr int stripWidth = 24;
constexpr int inset = 8;

struct Metrics
{
    int letterSize;
    double barHeight;
    double shortBarWidth;
};

// Normal breaks out to the value after the switch, and that value also covers anything outside the
// three cases.
Metrics metricsFor(UISize::Size size)
{
    switch (size) {
    case UISize::Small:
        return {12, 1.7, 34};
    case UISize::Large:
        return {19, 2.4, 48};
    case UISize::Normal:
        break;
    }
    return {15, 2.0, 40};
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

UISizeCard::UISizeCard(UISize::Size size, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
{
    // Each size gives its card its own object name.
    setObjectName(QStringLiteral("uiSizeCard_") + UISize::rawValue(size));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The widget's own font is the caption's; the sample letters have sizes
    // of their own.
    ScaledFont::apply(this, ScaledFont::captionSize);
    refreshText();
}

void UISizeCard::setSelected(bool selected)
{
    // The card repaints only on a real change.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void UISizeCard::refreshText()
{
    setText(UISize::displayName(m_size));
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize UISizeCard::sizeHint() const
{
    const int captionHeight = fontMetrics().height();
    // At least 96 pixels wide, otherwise the caption plus 4 pixels each side. The height is the
    // miniature, the gap and one caption line; with a 16-pixel caption line that is 56+4+16 = 76.
    const int width = std::max(96, fontMetrics().horizontalAdvance(text()) + 8);
    return {width, miniatureHeight + captionGap + captionHeight};
}

void UISizeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QColor primary = pal.color(QPalette::WindowText);
    const Metrics metrics = metricsFor(m_size);

    // Inset by one pixel, so the outline's pen is not cut off at the widget's edge.
    const QRectF miniature(1, 1, width() - 2, miniatureHeight - 2);
    QPainterPath shape;
    shape.addRoundedRect(miniature, 6, 6);

    painter.save();
    // Clipping to the rounded shape keeps the fills inside the corners. restore() lifts the clip
    // before the outline is drawn.
    painter.setClipPath(shape);
    painter.fillRect(miniature, pal.color(QPalette::Base));
    const QRectF strip(miniature.right() - stripWidth, miniature.top(), stripWidth,
                       miniature.height());
    painter.fillRect(strip, withAlpha(primary, 0.12));

    // The content column: "Aa" and two lines of "text".
    const QRectF column = QRectF(miniature.left(), miniature.top(), miniature.width() - stripWidth,
                                 miniature.height())
                              .adjusted(inset, inset, -inset, -inset);
    QFont letters = font();
    letters.setPixelSize(metrics.letterSize);
    letters.setBold(true);
    painter.setFont(letters);
    painter.setPen(primary);
    const QFontMetricsF letterMetrics(letters);
    painter.drawText(QPointF(column.left(), column.top() + letterMetrics.ascent()),
                     QStringLiteral("Aa"));
    // The bars start 2 pixels below the letters' full line height and are spaced 2 pixels apart.
    double y = column.top() + letterMetrics.height() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(primary, 0.3));
    painter.drawRoundedRect(QRectF(column.left(), y, column.width(), metrics.barHeight), 1, 1);
    y += metrics.barHeight + 2;
    painter.setBrush(withAlpha(primary, 0.2));
    // The short bar is capped at the column's width; at Large it asks for 48 pixels, which a
    // narrow card may not have.
    painter.drawRoundedRect(QRectF(column.left(), y,
                                   std::min(metrics.shortBarWidth, column.width()),
                                   metrics.barHeight),
                            1, 1);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    // Focus shows on the card's own outline, fainter than a selection,
    // never as a second frame inside it.
    if (m_selected)
        painter.setPen(QPen(pal.color(QPalette::Highlight), 2));
    else if (hasFocus())
        painter.setPen(QPen(withAlpha(pal.color(QPalette::Highlight), 0.55), 2));
    else
        painter.setPen(QPen(withAlpha(QColor(Qt::gray), 0.3), 1));
    painter.drawPath(shape);

    // The caption, on one line.
    painter.setFont(font());
    painter.setPen(pal.color(QPalette::WindowText));
    const QRect caption(0, miniatureHeight + captionGap, width(),
                        height() - miniatureHeight - captionGap);
    // Elided to the card's width, so a long name ends in an ellipsis instead of running past the
    // edge.
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width()));
}
