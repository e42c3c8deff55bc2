#include "Library/Views/LibraryIcons.h"

#include <QPainter>

namespace LibraryIcons {

namespace {

QString bundledPath(const QString &name)
{
    return QStringLiteral(":/icons/library/%1.svg").arg(name);
}

} // namespace

QIcon icon(const QString &name, const QString &themeName)
{
    const QIcon bundled(bundledPath(name));
    return themeName.isEmpty() ? bundled : QIcon::fromTheme(themeName, bundled);
}

QPixmap tinted(const QString &name, const QColor &colour, int size, qreal devicePixelRatio)
{
    const int device = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap = QIcon(bundledPath(name)).pixmap(QSize(device, device));
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace LibraryIcons
