#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The editor's icons, named by their symbol names, drawn from the program's
// own monochrome drawings in the palette's text colour of the moment (views
// that show them build them again when the palette changes), or in a fixed
// colour for the coloured status marks.
namespace EditorIcon {

QIcon icon(const QString &symbol);
QIcon tinted(const QString &symbol, const QColor &color);

} // namespace EditorIcon
