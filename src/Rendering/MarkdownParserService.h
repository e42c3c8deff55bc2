#pragma once

#include "Platform/MarkdownNode.h"
#include "Rendering/HTMLRenderState.h"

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

private:
    void renderListItems(const MarkdownNode &list, HTMLRenderState &state) const;
    void renderChildrenInline(const MarkdownNode &node, HTMLRenderState &state) const;
};
