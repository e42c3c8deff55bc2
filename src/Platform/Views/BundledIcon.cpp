#include "Platform/Views/BundledIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <optional>

namespace {

class TintedSvgEngine : public QIconEngine
{
public:
    explicit TintedSvgEngine(QByteArray svg, std::optional<QColor> fixed = std::nullopt)
        : m_svg(std::move(svg))
        , m_fixed(std::move(fixed))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer renderer(tinted(colour(mode)));
        renderer.render(painter, QRectF(rect));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // QIcon hands over the size in device pixels already, with the
        // ratio it was scaled by.
        const QSize pixels = size;
        if (pixels.isEmpty())
            return {};
        const QColor tint = colour(mode);
        const QString cacheKey = QStringLiteral("%1/%2x%3/%4")
                                     .arg(tint.rgba())
                                     .arg(pixels.width())
                                     .arg(pixels.height())
                                     .arg(scale);
        if (const auto cached = m_cache.constFind(cacheKey); cached != m_cache.constEnd())
            return *cached;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            QSvgRenderer renderer(tinted(tint));
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(scale);
        // A few sizes in a few colours: small enough to keep them all.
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

    QByteArray tinted(const QColor &colour) const
    {
        QByteArray svg = m_svg;
        svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
        if (colour.alpha() < 255) {
            // SVG colours carry no opacity of their own: dim the drawing.
            svg.replace("<svg ",
                        QByteArray("<svg opacity=\"") +
                            QByteArray::number(colour.alphaF(), 'f', 3) + "\" ");
        }
        return svg;
    }

    QByteArray m_svg;
    std::optional<QColor> m_fixed;
    QHash<QString, QPixmap> m_cache;
};

} // namespace

namespace BundledIcon {

QIcon fromResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QIcon(new TintedSvgEngine(file.readAll()));
}

QIcon fromResource(const QString &path, const QColor &colour)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QIcon(new TintedSvgEngine(file.readAll(), colour));
}

QIcon themedOrBundled(const QString &themeName, const QString &resourcePath)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return fromResource(resourcePath);
}

} // namespace BundledIcon
