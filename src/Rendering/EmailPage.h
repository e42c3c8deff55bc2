#pragma once

#include "Rendering/Theme.h"

#include <QString>

// The page sent as an e-mail body. Mail programs ignore style sheets, so
// every element gets its style inline, its tags read as a browser reads them
// (the body is HTML the renderer wrote, with the note's raw HTML in it).
class EmailPage
{
public:
    // Fixed colours on a white card, the theme's typography. A font name that
    // could leave its CSS string or the style attribute is replaced by the
    // built-in one; a size that is not a number gives the built-in size, one
    // beyond the 64-bit range is clamped.
    static QString document(const QString &title, const QString &bodyHTML,
                            const Theme::ThemeTypography &typography);

    // Gives each element of the e-mail tag table its inline style (appended
    // to an existing double-quoted style attribute), then resets the code
    // elements inside pre elements.
    static QString inlineStyles(const QString &html, const QString &monoFontFamily);

    // Gives a code element directly inside a pre element plain dark text in
    // place of the inline-code look.
    static QString resetPreCodeStyles(const QString &html);
};
