#pragma once

#include "Platform/MarkdownDocument.h"
#include "Rendering/PlainTextRenderState.h"

#include <QString>

// Turns a parsed note into readable plain text: markup disappears, headings
// of levels 1 and 2 are underlined, lists keep their bullets, numbers and
// task boxes, code is indented, quotations are marked at the left and links
// show their address in parentheses. Holds no state.
class MarkdownPlainTextRenderer
{
public:
    // The whole document, with line breaks trimmed from both ends.
    QString render(const MarkdownDocument &document) const;

    void renderBlock(const MarkdownNode &node, PlainTextRenderState &state) const;
    void renderInline(const MarkdownNode &node, PlainTextRenderState &state) const;

    // The text of all Text nodes below the node, in document order.
    static QString textContent(const MarkdownNode &node);

private:
    void renderList(const MarkdownNode &list, PlainTextRenderState &state) const;
    void renderCell(const MarkdownNode &cell, PlainTextRenderState &state) const;
};
