/*
 * Assembles the export page from a list of lines joined by line feeds. The title is escaped, while
 * the CSS and the body go in unchanged. The fixed style block comes after the caller's CSS, so for
 * rules of equal specificity its body layout wins. The script handles clicks on links whose href
 * starts with "#": it decodes the rest as an element id and scrolls smoothly to that element. A
 * link with no matching element keeps the browser's default behaviour.
 */
#include "Rendering/StandalonePage.h"

#include "Rendering/HtmlEscaping.h"

#include <QStringList>

QString StandalonePage::document(const QString &title, const QString &css, const QString &bodyHTML)
{
    // Only the body's first line gets the four-space indent; its other lines stay as they are.
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"en\">"),
        QStringLiteral("<head>"),
        QStringLiteral("    <meta charset=\"utf-8\">"),
        QStringLiteral(
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        QStringLiteral("    <title>") + HtmlEscaping::escapeHTML(title) +
            QStringLiteral("</title>"),
        QStringLiteral("    <style>") + css + QStringLiteral("</style>"),
        QStringLiteral("    <style>"),
        QStringLiteral("        body { max-width: 800px; margin: 0 auto; padding: 40px 20px; }"),
        QStringLiteral("        @media (max-width: 600px) { body { padding: 20px 16px; } }"),
        QStringLiteral("        html { scroll-behavior: smooth; }"),
        QStringLiteral("    </style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("    ") + bodyHTML,
        QStringLiteral("    <script>"),
        QStringLiteral("        document.addEventListener('click', function(e) {"),
        QStringLiteral("            var link = e.target.closest('a[href^=\"#\"]');"),
        QStringLiteral("            if (!link) return;"),
        QStringLiteral(
            "            var id = decodeURIComponent(link.getAttribute('href').substring(1));"),
        QStringLiteral("            var target = document.getElementById(id);"),
        QStringLiteral("            if (target) {"),
        QStringLiteral("                e.preventDefault();"),
        QStringLiteral("                target.scrollIntoView({ behavior: 'smooth' });"),
        QStringLiteral("            }"),
        QStringLiteral("        });"),
        QStringLiteral("    </script>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    // No line feed follows the closing tag.
    return lines.join(QLatin1Char('\n'));
}
