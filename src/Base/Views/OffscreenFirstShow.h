#pragma once

class QWidget;

// The first show of a top-level window does its heaviest work at once:
// every child takes its size, a web view draws its first picture into fresh
// memory, and the window is painted into a new buffer. Done ahead for a
// hidden window, while the user is idle, a later show only puts it on the
// screen. The window stays hidden, off the screen and out of the desktop's
// lists throughout.
namespace OffscreenFirstShow {

void run(QWidget *window);

} // namespace OffscreenFirstShow
