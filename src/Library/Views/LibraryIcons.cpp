/*
 * Turns an icon stem into its bundled SVG's resource path and hands it to BundledIcon: as is when
 * no theme name is given, behind the theme's icon otherwise, or tinted and square.
 */
#include "Library/Views/LibraryIcons.h"

#include "Platform/Views/BundledIcon.h"

namespace LibraryIcons {

namespace {

QString bundledPath(const QString &name)
{
    return QStringLiteral(":/icons/library/%1.svg").arg(name);
}

} // namespace

QIcon icon(const QString &name, const QString &themeName)
{
    if (themeName.isEmpty())
        return BundledIcon::fromResource(bundledPath(name));
    return BundledIcon::themedOrBundled(themeName, bundledPath(name));
}

QPixmap tinted(const QString &name, const QColor &colour, int size, qreal devicePixelRatio)
{
    return BundledIcon::pixmap(bundledPath(name), colour, QSize(size, size), devicePixelRatio);
}

} // namespace LibraryIcons
