/*
 * Maps symbol names to SVG files bundled as Qt resources and loads them through BundledIcon,
 * either as drawn or in a given colour. Most files live under editor/, others under guide/ or
 * settings/, so the folder is part of each mapped name. Both icon and tinted share the same
 * lookup.
 */
#include "Editor/Views/EditorIcon.h"

#include "Platform/Views/BundledIcon.h"

#include <QHash>

namespace EditorIcon {

QString resourcePath(const QString &symbol)
{
    // Built once on first use and shared by later calls; symbols must match exactly, case
    // included.
    static const QHash<QString, QString> paths = {
        {QStringLiteral("bold"), QStringLiteral("editor/bold")},
        {QStringLiteral("italic"), QStringLiteral("editor/italic")},
        {QStringLiteral("strikethrough"), QStringLiteral("editor/strikethrough")},
        {QStringLiteral("textformat.size"), QStringLiteral("guide/textformat-size")},
        {QStringLiteral("chevron.down"), QStringLiteral("editor/chevron-down")},
        {QStringLiteral("list.bullet"), QStringLiteral("guide/list-bullet")},
        {QStringLiteral("list.number"), QStringLiteral("editor/list-number")},
        {QStringLiteral("checklist"), QStringLiteral("guide/checklist")},
        {QStringLiteral("text.quote"), QStringLiteral("guide/text-quote")},
        {QStringLiteral("minus"), QStringLiteral("guide/minus")},
        {QStringLiteral("tablecells"), QStringLiteral("guide/tablecells")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         QStringLiteral("guide/chevron-slash")},
        {QStringLiteral("doc.text"), QStringLiteral("guide/doc-text")},
        {QStringLiteral("link"), QStringLiteral("guide/link")},
        {QStringLiteral("photo"), QStringLiteral("guide/photo")},
        {QStringLiteral("rectangle.split.2x1"), QStringLiteral("editor/split")},
        {QStringLiteral("eye"), QStringLiteral("editor/eye")},
        {QStringLiteral("pin"), QStringLiteral("editor/pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("editor/pin-fill")},
        {QStringLiteral("archivebox"), QStringLiteral("editor/archivebox")},
        {QStringLiteral("trash"), QStringLiteral("editor/trash")},
        {QStringLiteral("folder"), QStringLiteral("editor/folder")},
        {QStringLiteral("apple.intelligence"), QStringLiteral("settings/sparkles")},
        {QStringLiteral("book"), QStringLiteral("editor/book")},
        {QStringLiteral("envelope"), QStringLiteral("editor/envelope")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("editor/share")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("editor/doc-on-doc")},
        {QStringLiteral("checkmark.icloud"), QStringLiteral("editor/cloud-check")},
        {QStringLiteral("exclamationmark.icloud"), QStringLiteral("editor/cloud-alert")},
        {QStringLiteral("iphone"), QStringLiteral("editor/device")},
    };
    const QString name = paths.value(symbol);
    // An unknown symbol gives an empty path; a known one becomes a resource path, such as "eye" to
    // ":/icons/editor/eye.svg".
    return name.isEmpty() ? QString() : QStringLiteral(":/icons/%1.svg").arg(name);
}

QIcon icon(const QString &symbol)
{
    // For an unknown symbol, the empty path is passed on to BundledIcon as it is.
    return BundledIcon::fromResource(resourcePath(symbol));
}

QIcon tinted(const QString &symbol, const QColor &color)
{
    // Same lookup, with the colour passed on for BundledIcon to tint with.
    return BundledIcon::fromResource(resourcePath(symbol), color);
}

} // namespace EditorIcon
