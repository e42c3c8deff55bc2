#pragma once

#include "Rendering/Theme.h"

#include <QColor>
#include <QFont>

// The colours and fonts the Markdown source editor draws with, taken from a
// theme whose typography already carries the editor's font size and line
// height. Font sizes are logical pixels.
struct MarkdownEditorStyle
{
    QColor background;
    QColor cursor;
    QColor selection;
    QColor text;
    QColor heading;
    QColor link;
    QColor codeForeground;
    QColor codeBackground;
    QColor blockquoteText;
    QColor accent;

    // The theme's family, or the system font where no font has that name.
    QFont baseFont;
    // The theme's mono family, or the system's fixed font.
    QFont codeFont;
    // The base font made italic.
    QFont italicFont;
    // The system font in bold, and two pixels larger for headings.
    QFont boldFont;
    QFont headingFont;
    // Extra space between lines: twice the theme's line height, in pixels.
    double lineSpacing = 0;

    static MarkdownEditorStyle fromTheme(const Theme &theme);
};
