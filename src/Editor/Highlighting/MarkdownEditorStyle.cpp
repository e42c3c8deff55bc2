/*
 * Turns a theme into the colours and fonts the Markdown source editor draws with. Each colour is
 * parsed from the theme's hex string. Each font is sized from the theme's base size in logical
 * pixels, converted to points at the primary screen's logical DPI. Named families fall back to the
 * system's general or fixed font when no installed font has that name.
 */
#include "Editor/Highlighting/MarkdownEditorStyle.h"

#include "Rendering/HexColor.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

double logicalDpi()
{
    // Uses the vertical logical DPI of the primary screen, and 96 when the application has none,
    // so sizes still convert.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

QFont sized(QFont font, double pixels)
{
    // Point sizes keep a fractional size that pixel sizes would round away.
    font.setPointSizeF(pixels * 72.0 / logicalDpi());
    return font;
}

QFont named(const QString &family, const QFont &fallback, double pixels)
{
    // An empty or unknown family keeps the fallback font, so the system fixed font stays
    // fixed-pitch; only its size changes.
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
        QFont font(family);
        return sized(font, pixels);
    }
    return sized(fallback, pixels);
}

} // namespace

MarkdownEditorStyle MarkdownEditorStyle::fromTheme(const Theme &theme)
{
    const Theme::ThemeColors &c = theme.colors;
    MarkdownEditorStyle style;
    style.background = HexColor::fromHex(c.editor);
    style.cursor = HexColor::fromHex(c.cursor);
    style.selection = HexColor::fromHex(c.selection);
    style.text = HexColor::fromHex(c.editorText);
    style.heading = HexColor::fromHex(c.heading);
    style.link = HexColor::fromHex(c.link);
    style.codeForeground = HexColor::fromHex(c.codeForeground);
    style.codeBackground = HexColor::fromHex(c.codeBackground);
    style.blockquoteText = HexColor::fromHex(c.blockquoteText);
    style.accent = HexColor::fromHex(c.accent);

    const double size = theme.typography.baseFontSize;
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Gives the fixed font regular weight, whatever weight the platform's fixed font carries.
    fixed.setWeight(QFont::Normal);
    style.baseFont = named(theme.typography.fontFamily, system, size);
    style.codeFont = named(theme.typography.monoFontFamily, fixed, size);
    // Copied after sizing, so the italic font shares the base font's family and size.
    style.italicFont = style.baseFont;
    style.italicFont.setItalic(true);
    // Bold and heading fonts come from the system font, not the theme's family; with a 14 px base,
    // headings get 16 px.
    style.boldFont = sized(system, size);
    style.boldFont.setBold(true);
    style.headingFont = sized(system, size + 2);
    style.headingFont.setBold(true);
    // Twice the line height: a line height of 3 gives 6 pixels.
    style.lineSpacing = theme.typography.lineHeight + theme.typography.lineHeight;
    return style;
}
