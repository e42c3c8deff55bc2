#pragma once

#include "Platform/MarkdownNode.h"
#include "Rendering/HTMLRenderState.h"
#include "Rendering/Theme.h"

#include <QString>

// Turns a note's Markdown into an HTML fragment (the body of a page, without
// head, styles or scripts), writing every element itself. Holds no state:
// copies are interchangeable and one instance serves any number of
// renderings. Parses through MarkdownDocument, so call it on the main thread.
class MarkdownParserService
{
public:
    // Parses the text with block directives and renders every block.
    QString renderHTML(const QString &markdown) const;

    // Append the HTML of a block or inline node and everything under it.
    void renderBlock(const MarkdownNode &node, HTMLRenderState &state) const;
    void renderInline(const MarkdownNode &node, HTMLRenderState &state) const;

    // A heading's identifier: lower-cased, diacritics folded away, everything
    // but letters, digits, white space and "-" deleted, white-space runs
    // turned into one "-", "-" trimmed from both ends.
    static QString slugify(const QString &text);

    // Escapes the text and links bare http:// and https:// addresses.
    static QString escapeAndAutolink(const QString &text);

    // Replaces "&", "<", ">" and the double quote by their entities.
    static QString escapeHTML(const QString &text);

    // The page sent as an e-mail body: every element styled inline (mail
    // programs ignore style sheets), fixed colours on a white card, the
    // theme's typography. A font name that could leave its CSS string or the
    // style attribute is replaced by the built-in one; a size that is not a
    // number gives the built-in size, one beyond the 64-bit range is clamped.
    static QString emailDocument(const QString &title, const QString &bodyHTML,
                                 const Theme::ThemeTypography &typography);

    // The page of the HTML export: the given CSS, a fixed layout style, the
    // body and a script that scrolls smoothly to in-page anchors.
    static QString standaloneDocument(const QString &title, const QString &css,
                                      const QString &bodyHTML);

    // Gives each element of the e-mail tag table its inline style (appended
    // to an existing double-quoted style attribute), then resets the code
    // elements inside pre elements.
    static QString inlineEmailStyles(const QString &html, const QString &monoFontFamily);

    // Gives a code element directly inside a pre element plain dark text in
    // place of the inline-code look.
    static QString resetPreCodeStyles(const QString &html);

private:
    void renderListItems(const MarkdownNode &list, HTMLRenderState &state) const;
    void renderChildrenInline(const MarkdownNode &node, HTMLRenderState &state) const;
};
