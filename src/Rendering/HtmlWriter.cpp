/*
 * Turns a parse's cmark-gfm node tree into HTML appended to a UTF-8 std::string. write() starts at
 * the parse's parts, and the calls run block() to blocks(), listItems() or table(), then to
 * inlines(), which hands each node to inlineNode() and each text run to textRun(). Every call
 * carries a depth, counted from 1 for top-level blocks; a node past kMaxDepth that has children is
 * written as its flattened text. Each converted node may carry its written counterpart, and
 * WrittenPairing walks the two trees' children in step so a text run can be linked as originally
 * written. m_insideLink and the two run buffers are shared across the recursion.
 */
#include "Rendering/HtmlWriter.h"

#include "Platform/CmarkNode.h"
#include "Rendering/HtmlEscaping.h"
#include "Rendering/MarkdownParserService.h"

#include <QByteArray>
#include <QString>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

// The extensions' node types, exported by cmark-gfm's extension library.
extern "C" {
// These node types are variables in the extension library, not constants, so they cannot be case
// labels: each switch below compares them in its default branch.
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace {

using HtmlEscaping::attributeSafeUtf8;
using HtmlEscaping::autolinkedAsWrittenUtf8;
using HtmlEscaping::autolinkedUtf8;
using HtmlEscaping::escapeUtf8;

// A node is flattened only past this depth, so this writer and
// MarkdownDocumentParse::flattenedText agree on where flattening starts.
constexpr int kMaxDepth = MarkdownDocumentParse::maxDepth;

// Whether a node at this depth stands only for its text.
bool isFlattened(cmark_node *node, int depth)
{
    // A childless node is never flattened, so it is written as usual however deep it lies. For
    // example, a text node at kMaxDepth + 1 still goes through the normal path.
    return depth > kMaxDepth && CmarkNode::firstChild(node);
}

// A node written as a paragraph: a real one, or any block nested too deep.
bool actsAsParagraph(cmark_node *node, int depth)
{
    // Once a node is flattened, any block counts, since it is written as plain text just as a
    // paragraph's contents would be.
    return isFlattened(node, depth) ? CmarkNode::isBlock(node)
                                    : CmarkNode::type(node) == CMARK_NODE_PARAGRAPH;
}

// Node kinds that hold no children; block() uses this to drop such inlines when they stand among
// blocks.
bool typeHasNoChildren(cmark_node_type type)
{
    return type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_HTML_INLINE ||
        type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK;
}

// MarkdownNode::plainText of the node's children, which stand at `depth`.
void plainChildren(cmark_node *parent, int depth, std::string &out)
{
    // Builds the text of headings (for their slug) and of images (for alt). Soft breaks become a
    // space, hard breaks a newline, code spans keep their backticks, inline HTML is kept raw, and
    // strikethrough is wrapped in "~". For example, "Hi *big* `x`" gives "Hi big `x`".
    for (cmark_node *child = CmarkNode::firstChild(parent); child; child = CmarkNode::next(child)) {
        const cmark_node_type type = CmarkNode::type(child);
        if (type == CMARK_NODE_TEXT) {
            out += CmarkNode::literal(child);
            continue;
        }
        // Flattened children add the same text that flattenedText() writes, so a slug matches the
        // heading text shown.
        if (isFlattened(child, depth)) {
            const QByteArray text = MarkdownDocumentParse::flattenedText(child);
            out.append(text.constData(), size_t(text.size()));
            continue;
        }
        switch (type) {
        case CMARK_NODE_SOFTBREAK:
            out += ' ';
            break;
        case CMARK_NODE_LINEBREAK:
            out += '\n';
            break;
        case CMARK_NODE_CODE:
            out += '`';
            out += CmarkNode::literal(child);
            out += '`';
            break;
        case CMARK_NODE_HTML_INLINE:
            out += CmarkNode::literal(child);
            break;
        // Block-level HTML and code blocks add nothing to plain text.
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_CODE_BLOCK:
            break;
        default:
            if (type == CMARK_NODE_STRIKETHROUGH) {
                out += '~';
                plainChildren(child, depth + 1, out);
                out += '~';
            } else {
                plainChildren(child, depth + 1, out);
            }
            break;
        }
    }
}

// Walks a node's children beside those of its written counterpart for as
// long as the two keep the same kinds, as MarkdownDocument pairs them.
class WrittenPairing
{
public:
    // With no counterpart the pairing is out of step from the start, and every counterpart()
    // returns null.
    explicit WrittenPairing(cmark_node *written)
        : m_written(written ? CmarkNode::firstChild(written) : nullptr)
        , m_inStep(written != nullptr)
    {
    }

    cmark_node *counterpart(cmark_node *child)
    {
        if (!m_inStep)
            return nullptr;
        // Pairs by position for as long as the kinds match. At the first mismatch, this parent's
        // remaining children all get no counterpart; the walk never finds its way back into step.
        if (m_written && CmarkNode::type(m_written) == CmarkNode::type(child)) {
            cmark_node *found = m_written;
            m_written = CmarkNode::next(m_written);
            return found;
        }
        m_inStep = false;
        return nullptr;
    }

    // Moves past a run of text nodes; `written` gets the run of the
    // counterpart when the two are in step (else it is left empty).
    cmark_node *skipTextRun(cmark_node *child, std::string *written = nullptr,
                            bool *hasWritten = nullptr)
    {
        // The converted run is always skipped whole, whether or not the written side keeps pace.
        while (child && CmarkNode::type(child) == CMARK_NODE_TEXT)
            child = CmarkNode::next(child);
        if (hasWritten)
            *hasWritten = false;
        if (!m_inStep)
            return child;
        // A text run with no text run opposite it puts the two trees out of step.
        if (!m_written || CmarkNode::type(m_written) != CMARK_NODE_TEXT) {
            m_inStep = false;
            return child;
        }
        // The whole written run is taken, because smart punctuation can split a run into a
        // different number of nodes than the converted one has.
        for (; m_written && CmarkNode::type(m_written) == CMARK_NODE_TEXT;
             m_written = CmarkNode::next(m_written)) {
            if (written)
                *written += CmarkNode::literal(m_written);
        }
        if (hasWritten)
            *hasWritten = true;
        return child;
    }

private:
    cmark_node *m_written;
    bool m_inStep;
};

} // namespace

// Output is appended; `out` is not cleared first.
void HtmlWriter::write(const MarkdownDocumentParse &parse, std::string &out)
{
    HtmlWriter(parse, out).parts(parse.parts());
}

HtmlWriter::HtmlWriter(const MarkdownDocumentParse &parse, std::string &out)
    : m_parse(parse)
    , m_out(out)
    , m_tasklist(cmark_find_syntax_extension("tasklist"))
{
}

void HtmlWriter::parts(const std::vector<Part> &parts)
{
    for (const Part &part : parts) {
        // A directive's blocks are written at the depth the directive itself would have, so
        // nesting inside directives never counts toward flattening.
        if (part.isDirective) {
            // A directive leaves no trace of its own: its blocks are
            // rendered in its place.
            this->parts(part.children);
            continue;
        }
        // Each non-directive part is the half-open range of sibling nodes [first, end).
        for (cmark_node *node = part.first; node != part.end; node = CmarkNode::next(node))
            block(node, m_parse.writtenCounterpart(node), 1);
    }
}

void HtmlWriter::flattenedText(cmark_node *node)
{
    const QByteArray text = MarkdownDocumentParse::flattenedText(node);
    // A flattened run has no written form to compare with, so an empty view is passed.
    textRun(std::string_view(text.constData(), size_t(text.size())), {});
}

void HtmlWriter::block(cmark_node *node, cmark_node *written, int depth)
{
    // A flattened block becomes one paragraph of its text. A flattened inline found among blocks
    // writes nothing.
    if (isFlattened(node, depth)) {
        if (CmarkNode::isBlock(node)) {
            m_out += "<p>";
            flattenedText(node);
            m_out += "</p>\n";
        }
        // An inline at block level renders nothing of its own but its
        // children, which its flattened text run is not.
        return;
    }
    const cmark_node_type type = CmarkNode::type(node);
    switch (type) {
    case CMARK_NODE_HEADING: {
        // cmark heading levels run from 1 to 6, so the level is a single digit.
        const char level = char('0' + CmarkNode::headingLevel(node));
        std::string plain;
        // The plain text is gathered at the same depth that inlines() uses, so both agree on which
        // children are flattened.
        plainChildren(node, depth + 1, plain);
        const QByteArray slug =
            MarkdownParserService::slugify(QString::fromUtf8(plain.data(), qsizetype(plain.size())))
                .toUtf8();
        // The slug is written both as the heading's id and as a named anchor.
        const std::string_view slugText(slug.constData(), size_t(slug.size()));
        m_out += "<h";
        m_out += level;
        m_out += " id=\"";
        m_out += slugText;
        m_out += "\"><a name=\"";
        m_out += slugText;
        m_out += "\"></a>";
        inlines(node, written, depth + 1);
        m_out += "</h";
        m_out += level;
        m_out += ">\n";
        return;
    }
    case CMARK_NODE_PARAGRAPH:
        m_out += "<p>";
        inlines(node, written, depth + 1);
        m_out += "</p>\n";
        return;
    case CMARK_NODE_CODE_BLOCK: {
        const std::string_view info = CmarkNode::codeInfo(node);
        if (!info.empty()) {
            m_out += "<pre><code class=\"language-";
            // The info string goes inside a quoted attribute, so it passes through
            // attributeSafeUtf8; the code itself is only escaped.
            attributeSafeUtf8(m_out, info);
            m_out += "\">";
        } else {
            m_out += "<pre><code>";
        }
        escapeUtf8(m_out, CmarkNode::codeLiteral(node));
        m_out += "</code></pre>\n";
        return;
    }
    case CMARK_NODE_BLOCK_QUOTE:
        m_out += "<blockquote>\n";
        blocks(node, written, depth + 1);
        m_out += "</blockquote>\n";
        return;
    case CMARK_NODE_LIST:
        if (CmarkNode::isOrderedList(node)) {
            m_out += "<ol start=\"";
            // The list start is written as an unsigned decimal number.
            m_out += std::to_string(unsigned(CmarkNode::listStart(node)));
            m_out += "\">\n";
            listItems(node, written, depth + 1, false);
            m_out += "</ol>\n";
        } else {
            m_out += "<ul>\n";
            listItems(node, written, depth + 1, true);
            m_out += "</ul>\n";
        }
        return;
    case CMARK_NODE_THEMATIC_BREAK:
        m_out += "<hr>\n";
        return;
    case CMARK_NODE_HTML_BLOCK:
        // Raw HTML blocks are passed through unescaped.
        m_out += CmarkNode::literal(node);
        return;
    default:
        // The table keeps the same depth here, because table() adds the depth of its rows and
        // cells itself.
        if (type == CMARK_NODE_TABLE) {
            table(node, written, depth);
            return;
        }
        // A childless inline standing among blocks is dropped. Any other unknown node has its
        // children written as blocks.
        if (!CmarkNode::isBlock(node) && typeHasNoChildren(type))
            return;
        blocks(node, written, depth + 1);
        return;
    }
}

void HtmlWriter::blocks(cmark_node *parent, cmark_node *written, int depth)
{
    WrittenPairing pairing(written);
    for (cmark_node *child = CmarkNode::firstChild(parent); child;) {
        // Text among blocks writes nothing, but it is still consumed on the written side, so the
        // block after it keeps its counterpart.
        if (CmarkNode::type(child) == CMARK_NODE_TEXT) {
            // A text run directly among blocks writes nothing.
            child = pairing.skipTextRun(child);
            continue;
        }
        block(child, pairing.counterpart(child), depth);
        child = CmarkNode::next(child);
    }
}

void HtmlWriter::listItems(cmark_node *list, cmark_node *written, int depth, bool unordered)
{
    WrittenPairing pairing(written);
    for (cmark_node *item = CmarkNode::firstChild(list); item;) {
        if (CmarkNode::type(item) == CMARK_NODE_TEXT) {
            item = pairing.skipTextRun(item);
            continue;
        }
        // The counterpart is taken before a non-item is skipped, so the pairing moves forward with
        // every node.
        cmark_node *writtenItem = pairing.counterpart(item);
        cmark_node *next = CmarkNode::next(item);
        if (CmarkNode::type(item) != CMARK_NODE_ITEM || isFlattened(item, depth)) {
            item = next;
            continue;
        }
        // Only bullet lists get checkboxes, even if an ordered item carries the tasklist
        // extension.
        if (unordered && m_tasklist && CmarkNode::extension(item) == m_tasklist) {
            m_out += "<li class=\"task-list-item\"><input type=\"checkbox\" disabled";
            if (cmark_gfm_extensions_get_tasklist_item_checked(item))
                m_out += " checked";
            m_out += "> ";
        } else {
            m_out += "<li>";
        }
        // The item's text stands without a paragraph of its own. A
        // further paragraph right after it keeps its paragraph, so the
        // two do not run together into one line.
        bool afterParagraph = false;
        WrittenPairing children(writtenItem);
        for (cmark_node *child = CmarkNode::firstChild(item); child;) {
            if (CmarkNode::type(child) == CMARK_NODE_TEXT) {
                child = children.skipTextRun(child);
                afterParagraph = false;
                continue;
            }
            cmark_node *writtenChild = children.counterpart(child);
            // The item's children stand one level below the item, which is itself at `depth`.
            const bool paragraph = actsAsParagraph(child, depth + 1);
            // For example, children [P, P, List, P] give bare text, then <p>…</p>, then the list,
            // then bare text again, because a list resets afterParagraph.
            if (paragraph && !afterParagraph) {
                if (isFlattened(child, depth + 1))
                    flattenedText(child);
                else
                    inlines(child, writtenChild, depth + 2);
            } else {
                block(child, writtenChild, depth + 1);
            }
            afterParagraph = paragraph;
            child = CmarkNode::next(child);
        }
        m_out += "</li>\n";
        item = next;
    }
}

void HtmlWriter::table(cmark_node *table, cmark_node *written, int depth)
{
    // This first pass gathers every header row's cells into the single <thead> row. The second
    // pass writes the remaining rows into <tbody>.
    m_out += "<table>\n<thead>\n<tr>\n";
    cmark_node *writtenRow = written ? CmarkNode::firstChild(written) : nullptr;
    for (cmark_node *row = CmarkNode::firstChild(table); row; row = CmarkNode::next(row)) {
        if (cmark_gfm_extensions_get_table_row_is_header(row))
            cells(row, writtenRow, depth + 2, "<th>", "</th>\n");
        // The written row moves forward on every row, so rows are paired by position rather than
        // by kind.
        if (writtenRow)
            writtenRow = CmarkNode::next(writtenRow);
    }
    m_out += "</tr>\n</thead>\n<tbody>\n";
    writtenRow = written ? CmarkNode::firstChild(written) : nullptr;
    for (cmark_node *row = CmarkNode::firstChild(table); row; row = CmarkNode::next(row)) {
        if (!cmark_gfm_extensions_get_table_row_is_header(row)) {
            m_out += "<tr>\n";
            cells(row, writtenRow, depth + 3, "<td>", "</td>\n");
            m_out += "</tr>\n";
        }
        if (writtenRow)
            writtenRow = CmarkNode::next(writtenRow);
    }
    m_out += "</tbody>\n</table>\n";
}

void HtmlWriter::cells(cmark_node *row, cmark_node *written, int depth, const char *open,
                       const char *close)
{
    WrittenPairing pairing(written);
    for (cmark_node *cell = CmarkNode::firstChild(row); cell;) {
        if (CmarkNode::type(cell) == CMARK_NODE_TEXT) {
            cell = pairing.skipTextRun(cell);
            continue;
        }
        cmark_node *writtenCell = pairing.counterpart(cell);
        // Nodes that are not cells, and cells flattened by depth, write nothing; the cell still
        // consumes its counterpart.
        if (CmarkNode::type(cell) == CMARK_NODE_TABLE_CELL && !isFlattened(cell, depth)) {
            m_out += open;
            inlines(cell, writtenCell, depth + 1);
            m_out += close;
        }
        cell = CmarkNode::next(cell);
    }
}

void HtmlWriter::inlines(cmark_node *parent, cmark_node *written, int depth)
{
    WrittenPairing pairing(written);
    for (cmark_node *child = CmarkNode::firstChild(parent); child;) {
        if (CmarkNode::type(child) != CMARK_NODE_TEXT) {
            inlineNode(child, pairing.counterpart(child), depth);
            child = CmarkNode::next(child);
            continue;
        }
        // A run of text nodes is one text to link addresses in.
        std::string_view converted = CmarkNode::literal(child);
        cmark_node *after = CmarkNode::next(child);
        if (after && CmarkNode::type(after) == CMARK_NODE_TEXT) {
            m_run.assign(converted);
            for (; after && CmarkNode::type(after) == CMARK_NODE_TEXT;
                 after = CmarkNode::next(after))
                m_run += CmarkNode::literal(after);
            converted = m_run;
        }
        m_writtenRun.clear();
        bool hasWritten = false;
        pairing.skipTextRun(child, &m_writtenRun, &hasWritten);
        // The written form is passed only when it differs. For example, if smart quotes turned "
        // into “, the autolinker gets both texts, so it links the address as it was typed.
        if (hasWritten && m_writtenRun != converted)
            textRun(converted, m_writtenRun);
        else
            textRun(converted, {});
        child = after;
    }
}

void HtmlWriter::textRun(std::string_view converted, std::string_view written)
{
    // Inside a link nothing is autolinked, so no <a> is written inside another <a>.
    if (m_insideLink)
        escapeUtf8(m_out, converted);
    else if (written.empty())
        autolinkedUtf8(m_out, converted);
    else
        autolinkedAsWrittenUtf8(m_out, converted, written);
}

void HtmlWriter::inlineNode(cmark_node *node, cmark_node *written, int depth)
{
    if (isFlattened(node, depth)) {
        flattenedText(node);
        return;
    }
    const cmark_node_type type = CmarkNode::type(node);
    switch (type) {
    case CMARK_NODE_STRONG:
        m_out += "<strong>";
        inlines(node, written, depth + 1);
        m_out += "</strong>";
        return;
    case CMARK_NODE_EMPH:
        m_out += "<em>";
        inlines(node, written, depth + 1);
        m_out += "</em>";
        return;
    case CMARK_NODE_CODE:
        m_out += "<code>";
        escapeUtf8(m_out, CmarkNode::literal(node));
        m_out += "</code>";
        return;
    case CMARK_NODE_LINK: {
        m_out += "<a href=\"";
        const std::string_view url = CmarkNode::url(node);
        // A link with an empty destination points to "#".
        if (url.empty())
            m_out += '#';
        else
            escapeUtf8(m_out, url);
        m_out += "\">";
        m_insideLink = true;
        inlines(node, written, depth + 1);
        m_insideLink = false;
        m_out += "</a>";
        return;
    }
    case CMARK_NODE_IMAGE: {
        m_out += "<img src=\"";
        // The image source passes through attributeSafeUtf8, and the alt is the escaped plain text
        // of the image's children.
        attributeSafeUtf8(m_out, CmarkNode::url(node));
        m_out += "\" alt=\"";
        std::string plain;
        plainChildren(node, depth + 1, plain);
        escapeUtf8(m_out, plain);
        m_out += "\">";
        return;
    }
    case CMARK_NODE_SOFTBREAK:
    case CMARK_NODE_LINEBREAK:
        // Soft and hard breaks both become <br>, so line breaks in a paragraph show up as written.
        m_out += "<br>\n";
        return;
    case CMARK_NODE_HTML_INLINE:
        m_out += CmarkNode::literal(node);
        return;
    default:
        if (type == CMARK_NODE_STRIKETHROUGH) {
            m_out += "<del>";
            inlines(node, written, depth + 1);
            m_out += "</del>";
            return;
        }
        // An unknown inline with children writes only its children.
        inlines(node, written, depth + 1);
        return;
    }
}
