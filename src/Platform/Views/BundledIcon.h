#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// Icons drawn from the program's own monochrome SVG drawings. A drawing
// paints with "currentColor", which becomes the palette's text colour of the
// moment: the window text colour, its disabled shade for a disabled icon and
// the highlighted text colour for a selected one. So the icons stay visible
// in light and dark looks and on the selection colour, and follow a switch
// between looks without being made again. Every picture is drawn for the
// screen's device pixel ratio at its logical size, so it stays sharp and
// keeps its size on a high-density screen.
namespace BundledIcon {

// The drawing at a resource path (":/icons/…svg"); a null icon when there is
// none.
QIcon fromResource(const QString &path);

// The same drawing in one colour of its own (an accent, a warning red, a
// dimmed secondary shade), still in the palette's disabled shade when
// disabled. The colour's opacity dims the drawing.
QIcon fromResource(const QString &path, const QColor &colour);

// An icon of the desktop's icon theme when it has one of that name, else the
// bundled drawing.
QIcon themedOrBundled(const QString &themeName, const QString &resourcePath);

// The drawing in one colour (its opacity included), `size` logical pixels,
// for a screen of the given device pixel ratio: the pixmap has size × ratio
// pixels and carries the ratio, so painting it covers `size`. A null pixmap
// when there is no drawing.
QPixmap pixmap(const QString &path, const QColor &colour, QSize size, qreal devicePixelRatio);

} // namespace BundledIcon
