#pragma once

#include <QStringList>

class QFont;
class QMessageBox;

// Room for a window's title: the window manager draws it beside its own
// buttons, in a font often bolder and larger than the window's, and cuts
// what does not fit ("Import … l Folian"). A window that sizes itself to
// its contents may be narrower than that.
namespace TitleRoom {

// The width a window needs so that the longest of `titles` shows whole.
int width(const QFont &font, const QStringList &titles);
// Makes a message box at least that wide for its title as shown (the
// application's name added where the desktop adds it).
void widen(QMessageBox &box);

} // namespace TitleRoom
