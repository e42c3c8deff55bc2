/*
 * Paints one bundled symbol at a fixed size in a colour chosen at paint time: the fixed one from
 * setColour, or else a palette role scaled by the opacity from setRole. The tinted icon is kept
 * with the colour it was made for and rebuilt only when that colour changes.
 */
#include "Assistant/Views/SymbolView.h"

#include "Assistant/Views/AssistantLook.h"

#include <QPainter>
#include <QStyle>

SymbolView::SymbolView(const QString &name, int size, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setColour(const QColor &colour)
{
    m_fixed = colour;
    update();
}

void SymbolView::setRole(QPalette::ColorRole role, qreal opacity)
{
    m_fixed.reset();
    m_role = role;
    m_opacity = opacity;
    update();
}

QColor SymbolView::colour() const
{
    if (m_fixed)
        return *m_fixed;
    QColor colour = palette().color(m_role);
    // The opacity multiplies the role colour's own alpha: 0.5 on an opaque colour gives alpha 0.5.
    colour.setAlphaF(colour.alphaF() * m_opacity);
    return colour;
}

QSize SymbolView::sizeHint() const
{
    return QSize(m_size, m_size);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    const QColor now = colour();
    // colour() reads the palette again on every paint, so a change of look arrives here and
    // rebuilds the icon.
    if (m_icon.isNull() || now != m_iconColour) {
        m_icon = AssistantLook::symbol(m_name, now);
        m_iconColour = now;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect square(QPoint(0, 0), QSize(m_size, m_size));
    // The square of m_size is centred in the widget, so a widget laid out larger keeps the symbol
    // at its size.
    m_icon.paint(&painter, QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, square.size(),
                                                rect()),
                 Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
