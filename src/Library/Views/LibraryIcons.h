#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The notes list's and the sidebar's small icons: the desktop theme's icon
// of that meaning when it has one, else our own drawing in the palette's
// text colour of the moment; tinted ones are drawn in one colour.
namespace LibraryIcons {

// `name` is the bundled file's stem ("pin", "tag", ...); `themeName` the
// icon theme's name to prefer, if any.
QIcon icon(const QString &name, const QString &themeName = QString());

// The bundled drawing in one colour, `size` logical pixels square, drawn
// for a screen of the given device pixel ratio (it still covers `size`
// logical pixels there).
QPixmap tinted(const QString &name, const QColor &colour, int size, qreal devicePixelRatio);

} // namespace LibraryIcons
