#pragma once

#include "Export/PageSize.h"

#include <QString>

// The HTML page a PDF export prints: a page rule with the paper size and
// 2 cm margins, the style sheet, backgrounds printed as shown, and the body.
namespace PDFPage {

// The paper a page is printed on. White paper is printed inside 2 cm
// margins on every page. A coloured page background has to cover the whole
// sheet, which the engine prints only inside its margins: such a page is
// printed without them and keeps its text 2 cm from the edges itself.
enum class Paper { white, coloured };

// The whole page, ending in "</html>" without a line feed.
QString build(const QString &title, PageSize pageSize, const QString &css, const QString &body,
              Paper paper = Paper::white);

// The style sheet used when the theme is not applied.
QString defaultPrintStyleSheet();

// The text as the content of a double-quoted CSS string: backslash and quote
// escaped, line breaks and other control characters as hexadecimal escapes,
// and "<" escaped so that no title can end the style element. A title prints
// exactly as written and cannot leave its string.
QString cssString(const QString &text);

} // namespace PDFPage
