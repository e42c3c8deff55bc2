#include "Export/PDFPage.h"

#include <QStringList>

namespace PDFPage {

QString cssString(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"') {
            escaped += u'\\';
            escaped += c;
        } else if (c.unicode() == 0) {
            // CSS reads an escaped NUL as the replacement character anyway.
            escaped += QStringLiteral("\\FFFD ");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'<') {
            // The space ends the escape, so a following hex digit stays text.
            escaped += u'\\' + QString::number(c.unicode(), 16).toUpper() + u' ';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString defaultPrintStyleSheet()
{
    return QStringList{
        QStringLiteral("body {"),
        QStringLiteral("    font-family: -apple-system, BlinkMacSystemFont, sans-serif;"),
        QStringLiteral("    font-size: 14px;"),
        QStringLiteral("    line-height: 1.6;"),
        QStringLiteral("    color: #1a1a1a;"),
        QStringLiteral("    max-width: 100%;"),
        QStringLiteral("}"),
        QStringLiteral("h1, h2, h3 { margin-top: 1.5em; }"),
        QStringLiteral("code { font-family: 'SF Mono', Menlo, monospace; background: #f0f0f0; "
                       "padding: 2px 4px; border-radius: 3px; }"),
        QStringLiteral("pre { background: #f0f0f0; padding: 12px; border-radius: 6px; "
                       "overflow-x: auto; }"),
        QStringLiteral("pre code { background: none; padding: 0; }"),
        QStringLiteral("blockquote { border-left: 3px solid #007AFF; padding-left: 1em; "
                       "color: #555; }"),
        QStringLiteral("table { border-collapse: collapse; width: 100%; }"),
        QStringLiteral("th, td { border: 1px solid #ddd; padding: 8px; }"),
        QStringLiteral("img { max-width: 100%; }"),
    }
        .join(u'\n');
}

QString build(const QString &title, PageSize pageSize, const QString &css, const QString &body,
              Paper paper)
{
    // The header and footer boxes are written for engines that draw page
    // margin boxes; the web engine here ignores them, and takes the sheet's
    // margins from the print settings rather than from the page rule.
    QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("    <meta charset=\"utf-8\">"),
        QStringLiteral("    <style>"),
        QStringLiteral("        @page {"),
        QStringLiteral("            size: ") + PageSizeValues::rawValue(pageSize) + u';',
        QStringLiteral("            margin: 2cm;"),
        QStringLiteral("            @top-center { content: \"") + cssString(title) +
            QStringLiteral("\"; font-size: 10px; color: #888; }"),
        QStringLiteral("            @bottom-center { content: counter(page); font-size: 10px; "
                       "color: #888; }"),
        QStringLiteral("        }"),
        QStringLiteral("        ") + css,
        QStringLiteral("        body { margin: 0; padding: 0; }"),
        // Paper cannot scroll: a code line wider than the sheet wraps (at any
        // character when it has no space), so that all of it is printed.
        QStringLiteral("        pre, pre code { white-space: pre-wrap !important; "
                       "overflow-wrap: anywhere !important; }"),
        QStringLiteral("        pre { overflow: visible !important; }"),
    };
    if (paper == Paper::coloured) {
        // Printed on a sheet without margins, so that the page's background
        // covers all of it: the body keeps the text 2 cm from the edges
        // (this engine does not repeat the padding where a page breaks), and
        // a fixed box behind everything carries the background down to the
        // end of the last page.
        lines << QStringLiteral("        body { padding: 2cm; }")
              << QStringLiteral("        div.qf-paper { position: fixed; top: 0; right: 0; "
                                "bottom: 0; left: 0; z-index: -1; background: inherit; }");
    }
    // Without this the engine leaves out background colours and images
    // when it prints: code blocks and a dark theme would lose theirs.
    lines << QStringLiteral(
                 "        * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }")
          << QStringLiteral("    </style>") << QStringLiteral("</head>")
          << QStringLiteral("<body>");
    if (paper == Paper::coloured)
        lines << QStringLiteral("<div class=\"qf-paper\"></div>");
    lines << QStringLiteral("    ") + body << QStringLiteral("</body>")
          << QStringLiteral("</html>");
    return lines.join(u'\n');
}

} // namespace PDFPage
