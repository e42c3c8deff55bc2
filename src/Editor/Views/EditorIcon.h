#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The editor's icons, named by their symbol names, drawn from the program's
// own monochrome drawings in the palette's text colour of the moment (they
// follow a change of palette by themselves), or in a fixed colour for the
// coloured status marks; sharp at any device pixel ratio.
namespace EditorIcon {

QIcon icon(const QString &symbol);
QIcon tinted(const QString &symbol, const QColor &color);

// The drawing's resource path for a symbol; empty for an unknown symbol.
QString resourcePath(const QString &symbol);

} // namespace EditorIcon
