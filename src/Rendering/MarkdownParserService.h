#pragma once

#include "Rendering/Theme.h"

#include <QString>

// Turns a note's Markdown into an HTML fragment (the body of a page, without
// head, styles or scripts), and makes the e-mail and export pages around such
// a body. Holds no state: copies are interchangeable and one instance serves
// any number of renderings. Parses with cmark-gfm, so call it on the main
// thread.
class MarkdownParserService
{
public:
    // Parses the text with block directives and renders every block.
    QString renderHTML(const QString &markdown) const;

    // A heading's identifier: lower-cased, diacritics folded away, everything
    // but letters, digits, white space and "-" deleted, white-space runs
    // turned into one "-", "-" trimmed from both ends.
    static QString slugify(const QString &text);

    // Escapes the text and links bare http:// and https:// addresses.
    static QString escapeAndAutolink(const QString &text);

    // Replaces "&", "<", ">" and the double quote by their entities.
    static QString escapeHTML(const QString &text);

    // The pages around a rendered body: the e-mail body (EmailPage) and the
    // HTML export's page (StandalonePage); the last two serve the first.
    static QString emailDocument(const QString &title, const QString &bodyHTML,
                                 const Theme::ThemeTypography &typography);
    static QString standaloneDocument(const QString &title, const QString &css,
                                      const QString &bodyHTML);
    static QString inlineEmailStyles(const QString &html, const QString &monoFontFamily);
    static QString resetPreCodeStyles(const QString &html);
};
