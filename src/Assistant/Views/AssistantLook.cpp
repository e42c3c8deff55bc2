/*
 * Maps a symbol's name to its bundled drawing and builds icons, labels and colours from it for the
 * assistant's views. symbolPath is the one place a name becomes a resource path, and symbolLabel
 * and both symbol overloads go through it. openLink passes a link on to the desktop only after
 * checking its scheme.
 */
#include "Assistant/Views/AssistantLook.h"

#include "Platform/Views/BundledIcon.h"
#include "Platform/Views/BundledIconLabel.h"

#include <QDesktopServices>
#include <QHash>
#include <QPalette>
#include <QUrl>
#include <QWidget>

namespace AssistantLook {

// A few symbols the editor and the settings already draw are taken from
// their folders rather than kept twice.
QString symbolPath(const QString &name)
{
    // Names already drawn by the editor or the settings map to their folder; every other name
    // falls back to the assistant's folder.
    static const QHash<QString, QString> shared = {
        {QStringLiteral("doc-on-doc"), QStringLiteral("editor")},
        {QStringLiteral("trash"), QStringLiteral("editor")},
        {QStringLiteral("doc-text"), QStringLiteral("settings")},
        {QStringLiteral("sparkles"), QStringLiteral("settings")},
    };
    // For example "trash" gives ":/icons/editor/trash.svg" and an unlisted name "check" gives
    // ":/icons/assistant/check.svg".
    return QStringLiteral(":/icons/") + shared.value(name, QStringLiteral("assistant")) + u'/' +
        name + QStringLiteral(".svg");
}

BundledIconLabel *symbolLabel(const QString &name, int size, QWidget *parent)
{
    return new BundledIconLabel(symbolPath(name), size, QPalette::WindowText, parent);
}

QColor purple()
{
    return QColor(0xaf, 0x52, 0xde);
}

QColor red()
{
    return QColor(0xd0, 0x3a, 0x2f);
}

QColor green()
{
    return QColor(0x34, 0xa8, 0x53);
}

QColor orange()
{
    return QColor(0xf0, 0x8c, 0x00);
}

QColor secondary(const QWidget *widget)
{
    // PlaceholderText serves as the dimmed shade, so it follows the palette when the look changes.
    return widget->palette().color(QPalette::PlaceholderText);
}

QIcon symbol(const QString &name)
{
    return BundledIcon::fromResource(symbolPath(name));
}

QIcon symbol(const QString &name, const QColor &colour)
{
    return BundledIcon::fromResource(symbolPath(name), colour);
}

void openLink(const QString &link)
{
    // The scheme is compared in lower case, so "HTTPS" passes; an invalid URL or any other scheme,
    // such as file, is silently dropped.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("mailto")))
        QDesktopServices::openUrl(url);
}

} // namespace AssistantLook
