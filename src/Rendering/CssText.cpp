/*
 * Checks font names for characters that could close a quoted CSS string or a line, and writes line
 * heights for CSS, replacing a non-finite value with the light theme's line height.
 */
#include "Rendering/CssText.h"

#include "Rendering/Theme.h"

#include <QLocale>

#include <cmath>

namespace CssText {

bool isSafeFontName(const QString &name)
{
    // Each UTF-16 unit is checked on its own: the C0 controls, DEL, U+0085, U+2028 and U+2029 all
    // end a line somewhere.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\'' || u == u'"' || u == u'\\' || u == u'<' || u == u'>' || u < 0x20 ||
            u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

QString lineHeight(double lineHeight)
{
    if (!std::isfinite(lineHeight))
        lineHeight = Theme::light().typography.lineHeight;
    QString text = QString::number(lineHeight, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QLatin1String(".0");
    return text;
}

} // namespace CssText
