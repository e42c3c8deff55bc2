#pragma once

class QWidget;

// The keys that close a secondary window on this desktop: Ctrl+W and Esc,
// whichever of the window's widgets has the focus.
namespace CloseKeys {

void install(QWidget *window);

} // namespace CloseKeys
