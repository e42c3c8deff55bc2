#include "Assistant/Views/AssistantLook.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QWidget>

namespace AssistantLook {

QColor purple()
{
    return QColor(0xaf, 0x52, 0xde);
}

QIcon icon(const QWidget *widget, const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(themeName), widget->style()->standardIcon(fallback));
}

QIcon sparkles()
{
    const QIcon bundled(QStringLiteral(":/icons/settings/sparkles.svg"));
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!bundled.isNull()) {
        // The bundled symbol tinted purple.
        bundled.paint(&painter, pixmap.rect());
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), purple());
        return QIcon(pixmap);
    }
    // Without it, a four-pointed star.
    QPainterPath star;
    star.moveTo(32, 4);
    star.quadTo(36, 28, 60, 32);
    star.quadTo(36, 36, 32, 60);
    star.quadTo(28, 36, 4, 32);
    star.quadTo(28, 28, 32, 4);
    painter.fillPath(star, purple());
    return QIcon(pixmap);
}

void openLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("mailto")))
        QDesktopServices::openUrl(url);
}

} // namespace AssistantLook
