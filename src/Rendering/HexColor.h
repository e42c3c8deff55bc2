#pragma once

#include <QColor>
#include <QString>

// Colours written as hexadecimal text, as themes store them. Parsed here
// rather than by QColor, which reads "#RRGGBBAA" as ARGB.
namespace HexColor {

// A colour from "#RRGGBB", "RRGGBB", "#RRGGBBAA" or "RRGGBBAA" (surrounding
// whitespace ignored, an optional "0x" after the hash). Always a colour:
// the hexadecimal digits at the start are read as a number (0 when there are
// none); a text of exactly 8 characters after the hash is RRGGBBAA, any
// other length RRGGBB with full opacity. Short forms are not expanded.
QColor fromHex(const QString &hex);

// "#RRGGBB" in upper case, each component multiplied by 255 and truncated;
// alpha is not written. "#000000" for an invalid colour.
QString hexString(const QColor &color);

} // namespace HexColor
