#pragma once

#include "Platform/MarkdownNode.h"
#include "Platform/MarkdownParseOptions.h"

#include <QString>

#include <vector>

// A parsed Markdown text: an immutable tree of MarkdownNode values.
//
// The text is read by cmark-gfm as CommonMark with the "table",
// "strikethrough" and "tasklist" extensions and smart punctuation (straight
// quotes become curly ones, "--" and "---" dashes, "..." an ellipsis). Bare
// web addresses are not linked and raw HTML is kept unfiltered. The cmark-gfm
// nodes are copied into our own nodes and freed before parse() returns.
// Adjacent text nodes are merged into one, so a run of text between two
// other inline nodes is always a single Text node. Where a text run holds a
// web address that smart punctuation would alter, the run as the user wrote
// it is kept beside it (MarkdownNode::writtenString).
//
// Block directives (with MarkdownParseOptions::BlockDirectives)
// ------------------------------------------------------------------
// A directive is recognised only on a line of its own, and only when that
// whole line has this form (the at sign in the first column):
//
//     directive-line = "@" name [blank] ["(" arguments ")"] [blank] ["{"] [blank]
//     name           = letter *(letter / digit / "_" / "-")
//     arguments      = *(any character but ")")
//     blank          = *(space / tab)
//
// A line that carries anything else (such as "@anna said hi", an unclosed
// "(" or text after the "{") is not a directive and stays ordinary text.
//
// - Without "{", the line is a directive without body: the line itself
//   becomes an empty BlockDirective node.
// - With "{", the body runs to the matching closing line, a line holding
//   only "}" (with optional blanks around it); directive lines with "{"
//   inside the body nest. The body's lines are parsed as Markdown of their
//   own and become the directive's children. An opening line without a
//   matching closing line is not a directive: it stays ordinary text, and so
//   does a closing line without opening line.
// - No directive is recognised, and no body is closed, on a line that
//   cmark-gfm reads (in the whole text, without directives) as part of a
//   code block, fenced or indented, at any depth (inside list items and
//   quotes too), or of an HTML block that ends at a marker ("<!--" to
//   "-->", "<?" to "?>", "<!X" to ">", "<![CDATA[" to "]]>", "<script",
//   "<pre", "<style", "<textarea" to their closing tag).
// - A directive line ends the paragraph before it. Markdown before, inside
//   and after a directive is parsed separately, so a link reference defined
//   in one of these parts does not serve another.
//
// parse() uses cmark-gfm, whose extension registry is process-global: call
// it from one thread (the main thread).
class MarkdownDocument
{
public:
    // Parses any text; never fails.
    static MarkdownDocument parse(const QString &text,
                                  MarkdownParseOptions options = MarkdownParseOptions::None);

    // The root node (of kind Document).
    const MarkdownNode &root() const { return m_root; }
    const std::vector<MarkdownNode> &children() const { return m_root.children(); }

private:
    MarkdownNode m_root{MarkdownNode::Kind::Document};
};
