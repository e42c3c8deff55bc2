#pragma once

#include <QString>

// Theme values as they are written into CSS, shared by the theme's style
// sheet and the e-mail page's inline styles so both show the same numbers
// and accept the same font names.
namespace CssText {

// A font name is written between apostrophes: it must not be able to close
// the string, escape a character, end a <style> element or a line.
bool isSafeFontName(const QString &name);

// The shortest text that reads back as the same line height, in plain
// notation (never an exponent), with ".0" on whole numbers: 1.6 gives "1.6",
// 2 gives "2.0". A value that is not finite gives the built-in line height.
QString lineHeight(double lineHeight);

} // namespace CssText
