#pragma once

#include <QPalette>

// The light and dark looks of the whole application: the Fusion style with
// a light or a dark palette. Qt has no colour scheme per window, so every
// window follows the one applied last.
namespace AppearancePalette {

QPalette palette(bool dark);
// Sets the Fusion style (once) and the palette on the application.
void apply(bool dark);
// Whether a palette is the dark one (its window colour is dark).
bool isDark(const QPalette &palette);

} // namespace AppearancePalette
