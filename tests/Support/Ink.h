#pragma once

#include <QColor>
#include <QImage>

// Reading the colour a drawing came out in from a picture of it.
namespace Ink {

// The pixel that stands out most (in grey level) from the image's top-left
// pixel, taken as the background: the drawing's ink.
QColor strongest(const QImage &image);

// What a colour (its opacity included) looks like painted over an opaque
// background.
QColor over(const QColor &colour, const QColor &background);

// Whether two colours differ by at most `tolerance` in every channel.
bool near(const QColor &a, const QColor &b, int tolerance);

} // namespace Ink
