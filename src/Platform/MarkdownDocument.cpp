/*
 * Copies the parse that MarkdownDocumentParse holds into MarkdownNode trees. appendParts walks the
 * parse's parts: a directive part becomes a BlockDirective node holding its own nested parts, and
 * each run of cmark blocks is converted block by block through convert, which descends through
 * convertChildren and convertTable. Beside each node it walks the same node of the tree parsed
 * without smart punctuation, so a text run can keep the form the user wrote. Past the maximum
 * depth, a node with children is reduced to its plain text, which bounds the recursion.
 */
#include "Platform/MarkdownDocument.h"

#include "Platform/MarkdownDocumentParse.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>

// Copies cmark-gfm trees into MarkdownNode trees. A friend of MarkdownNode.
class MarkdownTreeBuilder
{
public:
    static void appendParts(const MarkdownDocumentParse &parse,
                            const std::vector<MarkdownDocumentParse::Part> &parts,
                            std::vector<MarkdownNode> &out);
    // Gives the parse mutable access to a node's children, which MarkdownNode exposes only as
    // const.
    static std::vector<MarkdownNode> &childrenOf(MarkdownNode &node) { return node.m_children; }

private:
    static MarkdownNode convert(cmark_node *node, cmark_node *written, int depth);
    static void convertChildren(cmark_node *parent, cmark_node *written, MarkdownNode &into,
                                int depth);
    static void convertTable(cmark_node *table, cmark_node *written, MarkdownNode &into, int depth);
    static MarkdownNode flattened(cmark_node *node);
};

namespace {

QString literalOf(cmark_node *node)
{
    const char *literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

bool typeIs(cmark_node *node, const char *name)
{
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

constexpr int kMaxDepth = MarkdownDocumentParse::maxDepth;

} // namespace

void MarkdownTreeBuilder::appendParts(const MarkdownDocumentParse &parse,
                                      const std::vector<MarkdownDocumentParse::Part> &parts,
                                      std::vector<MarkdownNode> &out)
{
    for (const MarkdownDocumentParse::Part &part : parts) {
        // A directive's nested parts recurse into its own children; directives add no depth to the
        // limit convert applies.
        if (part.isDirective) {
            MarkdownNode directive(MarkdownNode::Kind::BlockDirective);
            directive.m_text = part.name;
            directive.m_extra = part.arguments;
            directive.m_hasExtra = part.hasArguments;
            appendParts(parse, part.children, directive.m_children);
            out.push_back(std::move(directive));
            continue;
        }
        // A part's blocks run from first up to, not including, end; each block starts at depth 1
        // with its written counterpart looked up in the parse.
        for (cmark_node *block = part.first; block != part.end; block = cmark_node_next(block))
            out.push_back(convert(block, parse.writtenCounterpart(block), 1));
    }
}

// The text of a node nested too deep: a block becomes a paragraph holding
// one text run, an inline a text run.
MarkdownNode MarkdownTreeBuilder::flattened(cmark_node *node)
{
    // cmark's type mask tells a block from an inline, so a flattened block stays a block in the
    // tree.
    const bool block = (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
    MarkdownNode text(MarkdownNode::Kind::Text);
    text.m_text = QString::fromUtf8(MarkdownDocumentParse::flattenedText(node));
    if (!block)
        return text;
    MarkdownNode paragraph(MarkdownNode::Kind::Paragraph);
    paragraph.m_children.push_back(std::move(text));
    return paragraph;
}

// `written`, when not null, is the same node in the tree parsed without smart
// punctuation; the two trees have the same shape apart from text runs.
MarkdownNode MarkdownTreeBuilder::convert(cmark_node *node, cmark_node *written, int depth)
{
    using Kind = MarkdownNode::Kind;
    // Only a node with children is flattened: a leaf below the limit, such as a text run, adds no
    // recursion and is converted as usual.
    if (depth > kMaxDepth && cmark_node_first_child(node))
        return flattened(node);
    MarkdownNode out;
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_BLOCK_QUOTE:
        out.m_kind = Kind::BlockQuote;
        break;
    case CMARK_NODE_LIST:
        // An ordered list keeps its start number, so a list beginning "3." gets m_number 3.
        if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST) {
            out.m_kind = Kind::OrderedList;
            out.m_number = cmark_node_get_list_start(node);
        } else {
            out.m_kind = Kind::UnorderedList;
        }
        break;
    case CMARK_NODE_ITEM:
        out.m_kind = Kind::ListItem;
        // The tasklist extension gives an item its own type name while its node type stays ITEM.
        if (typeIs(node, "tasklist")) {
            out.m_checkbox = cmark_gfm_extensions_get_tasklist_item_checked(node)
                ? MarkdownNode::Checkbox::Checked
                : MarkdownNode::Checkbox::Unchecked;
        }
        break;
    // Leaf kinds return before convertChildren; a code block's fence info (such as "cpp" after the
    // fence) goes to m_extra, a null one becoming an empty string.
    case CMARK_NODE_CODE_BLOCK: {
        out.m_kind = Kind::CodeBlock;
        out.m_text = literalOf(node);
        const char *info = cmark_node_get_fence_info(node);
        out.m_extra = info ? QString::fromUtf8(info) : QString();
        return out;
    }
    case CMARK_NODE_HTML_BLOCK:
        out.m_kind = Kind::HTMLBlock;
        out.m_text = literalOf(node);
        return out;
    case CMARK_NODE_PARAGRAPH:
        out.m_kind = Kind::Paragraph;
        break;
    case CMARK_NODE_HEADING:
        out.m_kind = Kind::Heading;
        out.m_number = cmark_node_get_heading_level(node);
        break;
    case CMARK_NODE_THEMATIC_BREAK:
        out.m_kind = Kind::ThematicBreak;
        return out;
    case CMARK_NODE_TEXT:
        out.m_kind = Kind::Text;
        out.m_text = literalOf(node);
        return out;
    case CMARK_NODE_SOFTBREAK:
        out.m_kind = Kind::SoftBreak;
        return out;
    case CMARK_NODE_LINEBREAK:
        out.m_kind = Kind::LineBreak;
        return out;
    case CMARK_NODE_CODE:
        out.m_kind = Kind::InlineCode;
        out.m_text = literalOf(node);
        return out;
    case CMARK_NODE_HTML_INLINE:
        out.m_kind = Kind::InlineHTML;
        out.m_text = literalOf(node);
        return out;
    case CMARK_NODE_EMPH:
        out.m_kind = Kind::Emphasis;
        break;
    case CMARK_NODE_STRONG:
        out.m_kind = Kind::Strong;
        break;
    case CMARK_NODE_LINK:
    // The address goes to m_text; the link's text or the image's description are converted below
    // as children.
    case CMARK_NODE_IMAGE: {
        out.m_kind = cmark_node_get_type(node) == CMARK_NODE_LINK ? Kind::Link : Kind::Image;
        const char *url = cmark_node_get_url(node);
        out.m_text = url ? QString::fromUtf8(url) : QString();
        break;
    }
    // Extension nodes are told apart by their type names. A table is built by convertTable and
    // returns; an unknown type becomes Other, its children still converted.
    default:
        if (typeIs(node, "table")) {
            out.m_kind = Kind::Table;
            convertTable(node, written, out, depth);
            return out;
        }
        if (typeIs(node, "table_cell"))
            out.m_kind = Kind::TableCell;
        else if (typeIs(node, "strikethrough"))
            out.m_kind = Kind::Strikethrough;
        else
            out.m_kind = Kind::Other;
        break;
    }
    // Children sit one level deeper than this node.
    convertChildren(node, written, out, depth + 1);
    return out;
}

// `depth` is the depth of the children (the root's children are at 1).
void MarkdownTreeBuilder::convertChildren(cmark_node *parent, cmark_node *written,
                                          MarkdownNode &into, int depth)
{
    // Counted first to reserve once; the count is an upper bound, since adjacent text nodes merge
    // into one.
    size_t count = 0;
    for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
        ++count;
    into.m_children.reserve(count);
    cmark_node *child = cmark_node_first_child(parent);
    cmark_node *writtenChild = written ? cmark_node_first_child(written) : nullptr;
    // True while the written tree's children line up with these; after the first mismatch no later
    // child of this parent gets a counterpart.
    bool inStep = written != nullptr;
    while (child) {
        if (cmark_node_get_type(child) == CMARK_NODE_TEXT) {
            MarkdownNode text(MarkdownNode::Kind::Text);
            // Adjacent text nodes merge into one run, as do their written counterparts below.
            for (; child && cmark_node_get_type(child) == CMARK_NODE_TEXT;
                 child = cmark_node_next(child))
                text.m_text += literalOf(child);
            if (inStep) {
                if (writtenChild && cmark_node_get_type(writtenChild) == CMARK_NODE_TEXT) {
                    QString asWritten;
                    for (; writtenChild && cmark_node_get_type(writtenChild) == CMARK_NODE_TEXT;
                         writtenChild = cmark_node_next(writtenChild))
                        asWritten += literalOf(writtenChild);
                    // Kept only when the runs differ, as when smart punctuation turned "don't"
                    // into "don’t".
                    if (asWritten != text.m_text)
                        text.m_extra = asWritten;
                } else {
                    // The written tree has no text here, so its shape differs and pairing stops.
                    inStep = false;
                }
            }
            into.m_children.push_back(std::move(text));
            continue;
        }
        cmark_node *counterpart = nullptr;
        if (inStep) {
            // A non-text child pairs with the next written sibling only when their types match.
            if (writtenChild && cmark_node_get_type(writtenChild) == cmark_node_get_type(child)) {
                counterpart = writtenChild;
                writtenChild = cmark_node_next(writtenChild);
            } else {
                inStep = false;
            }
        }
        into.m_children.push_back(convert(child, counterpart, depth));
        child = cmark_node_next(child);
    }
}

// A cmark-gfm table holds rows, the first marked as the header; ours holds
// a head (with the header's cells) and a body (with the other rows), the body
// present even when empty.
void MarkdownTreeBuilder::convertTable(cmark_node *table, cmark_node *written, MarkdownNode &into,
                                       int depth)
{
    // The header row's cells go straight into the head, with no row node between: table, head,
    // cell is two levels down, while table, body, row, cell is three.
    MarkdownNode head(MarkdownNode::Kind::TableHead);
    MarkdownNode body(MarkdownNode::Kind::TableBody);
    cmark_node *writtenRow = written ? cmark_node_first_child(written) : nullptr;
    for (cmark_node *row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
        if (cmark_gfm_extensions_get_table_row_is_header(row)) {
            convertChildren(row, writtenRow, head, depth + 2);
        } else {
            MarkdownNode converted(MarkdownNode::Kind::TableRow);
            convertChildren(row, writtenRow, converted, depth + 3);
            body.m_children.push_back(std::move(converted));
        }
        // Written rows advance in step whatever their kind; once they run out, later rows get no
        // counterpart.
        if (writtenRow)
            writtenRow = cmark_node_next(writtenRow);
    }
    // The head always comes first and the body second, even when it has no rows.
    into.m_children.push_back(std::move(head));
    into.m_children.push_back(std::move(body));
}

// The parse lives only here: its cmark trees are freed on return, after everything needed has been
// copied.
MarkdownDocument MarkdownDocument::parse(const QString &text, MarkdownParseOptions options)
{
    const MarkdownDocumentParse parse(text, options);
    MarkdownDocument document;
    MarkdownTreeBuilder::appendParts(parse, parse.parts(),
                                     MarkdownTreeBuilder::childrenOf(document.m_root));
    return document;
}
