/*
 * Paints a bundled drawing centred in a fixed-size widget and keeps the last rendered pixmap.
 * setColour and setRole switch between a fixed colour and a palette role with opacity, and each
 * schedules a repaint. paintEvent asks currentPixmap, which asks colour() and renders again only
 * when that colour or the device pixel ratio differs from the cached picture's.
 */
#include "Platform/Views/BundledIconLabel.h"

#include "Platform/Views/BundledIcon.h"

#include <QPainter>

BundledIconLabel::BundledIconLabel(const QString &resourcePath, int logicalSize,
                                   QPalette::ColorRole role, QWidget *parent)
    : QWidget(parent)
    , m_resourcePath(resourcePath)
    , m_logicalSize(logicalSize)
    , m_role(role)
{
    // A fixed policy, with both size hints at the logical size, keeps layouts from stretching or
    // squeezing the drawing.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BundledIconLabel::setColour(const QColor &colour)
{
    m_fixed = colour;
    update();
}

void BundledIconLabel::setRole(QPalette::ColorRole role, qreal opacity)
{
    // Dropping the fixed colour makes colour() read the role again; the opacity applies only in
    // role mode.
    m_fixed.reset();
    m_role = role;
    m_opacity = opacity;
    update();
}

QColor BundledIconLabel::colour() const
{
    // The widget's palette is in its disabled group while it is disabled.
    if (m_fixed && isEnabled())
        return *m_fixed;
    // A disabled label with a fixed colour paints in WindowText of the disabled group, undimmed;
    // in role mode, alpha 1.0 with opacity 0.5 gives alpha 0.5.
    QColor colour = palette().color(m_fixed ? QPalette::WindowText : m_role);
    if (!m_fixed)
        colour.setAlphaF(colour.alphaF() * m_opacity);
    return colour;
}

QSize BundledIconLabel::sizeHint() const
{
    return QSize(m_logicalSize, m_logicalSize);
}

QSize BundledIconLabel::minimumSizeHint() const
{
    return sizeHint();
}

QPixmap BundledIconLabel::currentPixmap() const
{
    const QColor now = colour();
    const qreal ratio = devicePixelRatioF();
    // Moving the widget from a ratio 1 screen to a ratio 2 screen makes the ratios differ, which
    // forces a new render.
    if (m_pixmap.isNull() || now != m_pixmapColour || m_pixmap.devicePixelRatio() != ratio) {
        m_pixmap = BundledIcon::pixmap(m_resourcePath, now, QSize(m_logicalSize, m_logicalSize),
                                       ratio);
        m_pixmapColour = now;
    }
    return m_pixmap;
}

void BundledIconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Integer centring: a widget 20 wide with size 16 gives x = 2; a narrower widget gives a
    // negative offset and clips both sides.
    const int x = (width() - m_logicalSize) / 2;
    const int y = (height() - m_logicalSize) / 2;
    painter.drawPixmap(x, y, currentPixmap());
}
