#pragma once

#include <QPalette>

// The light and dark looks of the whole application: the Fusion style with
// a light or a dark palette. Qt has no colour scheme per window, so every
// window follows the one applied last.
namespace AppearancePalette {

// What the style adds on each side of a push button's text.
inline constexpr int buttonSidePadding = 8;

QPalette palette(bool dark);
// Sets the Fusion style (once; in the dark look it frames fields and check
// boxes in the palette's Mid colour) and the palette on the application.
void apply(bool dark);
// Whether a palette is the dark one (its window colour is dark).
bool isDark(const QPalette &palette);

} // namespace AppearancePalette
