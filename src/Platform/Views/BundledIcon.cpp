#include "Platform/Views/BundledIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <optional>

namespace {

// The drawing with "currentColor" made one opaque colour.
QByteArray tinted(QByteArray svg, const QColor &colour)
{
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    return svg;
}

// The drawing filling `pixels` device pixels, for a screen of the given
// ratio.
QPixmap render(const QByteArray &svg, const QColor &colour, QSize pixels, qreal ratio)
{
    if (pixels.isEmpty() || svg.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QSvgRenderer renderer(tinted(svg, colour));
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        if (colour.alpha() < 255) {
            // A translucent colour dims the finished drawing as a whole, so
            // strokes that cross (the two bars of a plus) are not darker
            // where they meet.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(image.rect(), QColor(0, 0, 0, colour.alpha()));
        }
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QByteArray readDrawing(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

class TintedSvgEngine : public QIconEngine
{
public:
    explicit TintedSvgEngine(QByteArray svg, std::optional<QColor> fixed = std::nullopt)
        : m_svg(std::move(svg))
        , m_fixed(std::move(fixed))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect,
                            scaledPixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // QIcon hands over the size in device pixels already, with the
        // ratio it was scaled by.
        const QColor tint = colour(mode);
        const QString cacheKey = QStringLiteral("%1/%2x%3/%4")
                                     .arg(tint.rgba())
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(scale);
        if (const auto cached = m_cache.constFind(cacheKey); cached != m_cache.constEnd())
            return *cached;
        QPixmap pixmap = render(m_svg, tint, size, scale);
        // A few sizes in a few colours: small enough to keep them all.
        if (!pixmap.isNull())
            m_cache.insert(cacheKey, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine *clone() const override { return new TintedSvgEngine(m_svg, m_fixed); }

    QString key() const override { return QStringLiteral("qf-tinted-svg"); }

    bool isNull() override { return m_svg.isEmpty(); }

private:
    QColor colour(QIcon::Mode mode) const
    {
        if (m_fixed && mode != QIcon::Disabled)
            return *m_fixed;
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
        }
        return palette.color(QPalette::Active, QPalette::WindowText);
    }

    QByteArray m_svg;
    std::optional<QColor> m_fixed;
    QHash<QString, QPixmap> m_cache;
};

} // namespace

namespace BundledIcon {

QIcon fromResource(const QString &path)
{
    QByteArray svg = readDrawing(path);
    if (svg.isEmpty())
        return {};
    return QIcon(new TintedSvgEngine(std::move(svg)));
}

QIcon fromResource(const QString &path, const QColor &colour)
{
    QByteArray svg = readDrawing(path);
    if (svg.isEmpty())
        return {};
    return QIcon(new TintedSvgEngine(std::move(svg), colour));
}

QIcon themedOrBundled(const QString &themeName, const QString &resourcePath)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return fromResource(resourcePath);
}

QPixmap pixmap(const QString &path, const QColor &colour, QSize size, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rows ask for the same few pictures at every paint: each is read and
    // drawn once, while the application's picture cache keeps it.
    const QString key = QStringLiteral("qf-bundled/%1/%2/%3x%4/%5")
                            .arg(path)
                            .arg(colour.rgba())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = render(readDrawing(path), colour, (QSizeF(size) * ratio).toSize(), ratio);
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace BundledIcon
