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
    return BundledIcon::pixmap(m_resourcePath, palette().color(m_role),
                               QSize(m_logicalSize, m_logicalSize), devicePixelRatioF());
}

void BundledIconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int x = (width() - m_logicalSize) / 2;
    const int y = (height() - m_logicalSize) / 2;
    painter.drawPixmap(x, y, currentPixmap());
}
