/*
 * Turns a parsed Markdown tree into plain text by a recursive walk. render hands each top-level
 * block to renderBlock, which switches on the node kind and passes inline content to renderInline,
 * lists to renderList and table cells to renderCell. All of them append to the one output string
 * of a shared PlainTextRenderState, which also carries the list depth and item number while a list
 * is written. A block quote swaps the output aside to render its children on their own, then
 * prefixes their lines. Most blocks end with an empty line, and render trims line breaks from both
 * ends of the result.
 */
#include "Rendering/MarkdownPlainTextRenderer.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

using Kind = MarkdownNode::Kind;

// Covers LF, VT, FF and CR (0x0A to 0x0D), NEL and the Unicode line and paragraph separators, so
// render trims all of these and not only line feeds.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Counts user-perceived characters rather than UTF-16 units: an emoji outside the basic plane, or
// "e" followed by a combining accent, counts as one. The finder starts at position 0, and
// toNextBoundary returns -1 after the last boundary, which ends the loop. For example, "ab" stops
// at 1 and then 2, giving 2, and empty text gives 0.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Collects Text leaves depth-first. Other leaves, such as inline code, breaks and images, add
// nothing here.
void appendTextContent(const MarkdownNode &node, QString &out)
{
    for (const MarkdownNode &child : node.children()) {
        if (child.kind() == Kind::Text)
            out += child.string();
        else
            appendTextContent(child, out);
    }
}

// Writes every line of the text (split at line feeds, empty pieces kept)
// after the prefix.
void appendPrefixedLines(QString &out, QStringView text, QLatin1StringView prefix)
{
    // Empty pieces are kept, so "a\n\nb" gives three prefixed lines "a", "" and "b", and text that
    // ends with a line feed gives a last prefixed empty line.
    for (const QStringView line : text.split(QLatin1Char('\n'))) {
        out += prefix;
        out += line;
        out += QLatin1Char('\n');
    }
}

// Strips only '\n' and not other breaks. It returns a view into the caller's string, which must
// outlive the view.
QStringView trimmedLineFeeds(QStringView text)
{
    while (text.startsWith(QLatin1Char('\n')))
        text = text.sliced(1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Ends the current line only if one is open. On empty output it adds nothing, so output never
// starts with a stray line feed from here.
void endLine(QString &out)
{
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
}

} // namespace

QString MarkdownPlainTextRenderer::render(const MarkdownDocument &document) const
{
    // Each call starts from an empty output with list depth 0 and item number 0.
    PlainTextRenderState state;
    for (const MarkdownNode &block : document.children())
        renderBlock(block, state);
    const QString &out = state.output;
    qsizetype begin = 0;
    qsizetype end = out.size();
    // Trims leading and trailing line breaks. For example, a first heading "Title" produces
    // "\nTitle\n=====\n\n", which is returned as "Title\n=====".
    while (begin < end && isLineBreak(out[begin]))
        ++begin;
    while (end > begin && isLineBreak(out[end - 1]))
        --end;
    return out.mid(begin, end - begin);
}

// Unlike render, this keeps no markup-derived text such as code spans or link destinations; only
// Text leaves count.
QString MarkdownPlainTextRenderer::textContent(const MarkdownNode &node)
{
    QString out;
    appendTextContent(node, out);
    return out;
}

void MarkdownPlainTextRenderer::renderBlock(const MarkdownNode &node,
                                            PlainTextRenderState &state) const
{
    QString &out = state.output;
    switch (node.kind()) {
    case Kind::Heading:
        // A heading gets a line feed before it and an empty line after it. After a paragraph's
        // "\n\n", this leaves two empty lines above the heading.
        out += QLatin1Char('\n');
        for (const MarkdownNode &child : node.children())
            renderInline(child, state);
        out += QLatin1Char('\n');
        if (node.level() == 1 || node.level() == 2) {
            const QChar mark = node.level() == 1 ? QLatin1Char('=') : QLatin1Char('-');
            // The underline is as long as the heading's Text content in graphemes: "Notes" gives
            // "=====" at level 1 and "-----" at level 2. Other levels get no underline.
            out += QString(graphemeCount(textContent(node)), mark);
            out += QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
        return;
    case Kind::Paragraph:
        for (const MarkdownNode &child : node.children())
            renderInline(child, state);
        out += QLatin1StringView("\n\n");
        return;
    case Kind::CodeBlock:
        // Every code line is indented by four spaces, and the extra line feed leaves an empty line
        // after the block.
        appendPrefixedLines(out, node.code(), QLatin1StringView("    "));
        out += QLatin1Char('\n');
        return;
    case Kind::BlockQuote: {
        QString enclosing;
        // The enclosing text is swapped out, so the children render into an empty output. They are
        // then swapped back in, and the quoted text can be prefixed as a whole. A nested quote
        // repeats this, so its lines get "  | " once per level, giving "  |   | ".
        enclosing.swap(out);
        for (const MarkdownNode &child : node.children())
            renderBlock(child, state);
        QString quoted;
        quoted.swap(out);
        out.swap(enclosing);
        // The blank lines that end (or start) the quoted blocks set them
        // apart from what follows; inside the quotation they would be empty
        // marked lines.
        appendPrefixedLines(out, trimmedLineFeeds(quoted), QLatin1StringView("  | "));
        // An empty line sets the quotation apart from the next block.
        out += QLatin1Char('\n');
        return;
    }
    case Kind::UnorderedList:
    case Kind::OrderedList:
        renderList(node, state);
        return;
    case Kind::ThematicBreak:
        // A line feed first, so the rule never shares a line with open text, then an empty line
        // after it.
        out += QLatin1StringView("\n---\n\n");
        return;
    case Kind::Table:
        // A cell is written as a paragraph's text is (code spans, links and
        // images included), each cell followed by a tab.
        if (const MarkdownNode *head = node.head()) {
            for (const MarkdownNode *cell : head->cells())
                renderCell(*cell, state);
        }
        // This line feed ends the head row. Every row's line feed follows its last cell's tab, so
        // a row "a | b" becomes "a\tb\t\n".
        out += QLatin1Char('\n');
        if (const MarkdownNode *body = node.body()) {
            for (const MarkdownNode *row : body->rows()) {
                for (const MarkdownNode *cell : row->cells())
                    renderCell(*cell, state);
                out += QLatin1Char('\n');
            }
        }
        // An empty line after the table.
        out += QLatin1Char('\n');
        return;
    // Any other kind writes nothing of its own and renders its children as blocks.
    default:
        for (const MarkdownNode &child : node.children())
            renderBlock(child, state);
        return;
    }
}

// Each item starts on a line of its own. A block that follows the item's
// text (a nested list, code, a quote) starts on a new line, and a further
// paragraph on a new line indented to the item's text, so nothing runs
// together. A nested list numbers its own items and leaves the numbers of
// the enclosing list alone.
void MarkdownPlainTextRenderer::renderList(const MarkdownNode &list,
                                           PlainTextRenderState &state) const
{
    QString &out = state.output;
    const bool ordered = list.kind() == Kind::OrderedList;
    // Saved so that the enclosing list's number is restored when this list ends, however deep the
    // nesting goes.
    const qint64 enclosingNumber = state.itemNumber;
    ++state.listDepth;
    // For an ordered list starting at "3.", the items are numbered 3, 4, 5. An unordered list
    // ignores the number.
    qint64 number = list.startIndex();
    // Two spaces per enclosing list: depth 1 has no indent, depth 2 has two spaces, and depth 3
    // has four.
    const QString indent(2 * (state.listDepth - 1), QLatin1Char(' '));
    for (const MarkdownNode *item : list.listItems()) {
        out += indent;
        if (ordered) {
            // For example, "3. ".
            out += QString::number(number) + QLatin1StringView(". ");
        } else {
            // A task box takes the place of the dash: "[x] " when checked, "[ ] " when unchecked.
            switch (item->checkbox()) {
            case MarkdownNode::Checkbox::Absent:
                out += QLatin1StringView("- ");
                break;
            case MarkdownNode::Checkbox::Checked:
                out += QLatin1StringView("[x] ");
                break;
            case MarkdownNode::Checkbox::Unchecked:
                out += QLatin1StringView("[ ] ");
                break;
            }
        }
        bool first = true;
        for (const MarkdownNode &child : item->children()) {
            // The first paragraph continues on the marker's line. A later one starts a new line
            // indented by the list indent plus two spaces. At depth 1, an item with paragraphs "a"
            // and "b" gives "- a\n  b\n".
            if (child.kind() == Kind::Paragraph) {
                if (!first) {
                    endLine(out);
                    out += indent + QLatin1StringView("  ");
                }
                for (const MarkdownNode &inlineNode : child.children())
                    renderInline(inlineNode, state);
            } else {
                // A non-paragraph block starts on a new line, unless it is the item's first child,
                // which follows the marker directly.
                if (!first)
                    endLine(out);
                // The current item's number is put in the state before a child block is rendered.
                // A nested list saves it and restores it when it ends.
                state.itemNumber = number;
                renderBlock(child, state);
            }
            first = false;
        }
        // Each item ends its own line, so the next marker starts a fresh one.
        endLine(out);
        ++number;
        state.itemNumber = number;
    }
    --state.listDepth;
    state.itemNumber = enclosingNumber;
    // Only the outermost list adds an empty line after itself. A nested list ends where the
    // enclosing item continues.
    if (state.listDepth == 0)
        out += QLatin1Char('\n');
}

void MarkdownPlainTextRenderer::renderCell(const MarkdownNode &cell,
                                           PlainTextRenderState &state) const
{
    // A tab would start the next column: inside a cell it is a space.
    const qsizetype start = state.output.size();
    for (const MarkdownNode &child : cell.children())
        renderInline(child, state);
    // Only the text this cell wrote, from start onwards, is scanned, so the tabs separating
    // earlier cells stay.
    for (qsizetype i = start; i < state.output.size(); ++i) {
        if (state.output.at(i) == QLatin1Char('\t'))
            state.output[i] = QLatin1Char(' ');
    }
    // Every cell, the last of a row included, is followed by a tab.
    state.output += QLatin1Char('\t');
}

void MarkdownPlainTextRenderer::renderInline(const MarkdownNode &node,
                                             PlainTextRenderState &state) const
{
    QString &out = state.output;
    switch (node.kind()) {
    case Kind::Text:
        out += node.string();
        return;
    // The span's code, without backticks.
    case Kind::InlineCode:
        out += node.code();
        return;
    case Kind::Link: {
        for (const MarkdownNode &child : node.children())
            renderInline(child, state);
        // The link text comes first, then the destination in parentheses if the node has one. Text
        // "docs" with destination "d" gives "docs (d)". Without a destination, only the text is
        // written.
        if (const std::optional<QString> destination = node.destination())
            out += QLatin1StringView(" (") + *destination + QLatin1Char(')');
        return;
    }
    case Kind::Image:
        // The image's own text, not its address, between "[Image: " and "]".
        out += QLatin1StringView("[Image: ") + node.plainText() + QLatin1Char(']');
        return;
    case Kind::SoftBreak:
        // A soft break becomes a space, so wrapped source lines join into one line.
        out += QLatin1Char(' ');
        return;
    case Kind::LineBreak:
        // A hard break stays a line break in the output.
        out += QLatin1Char('\n');
        return;
    default:
        // Strong, emphasis and strikethrough lose their markers; inline HTML
        // (which has no children) disappears.
        for (const MarkdownNode &child : node.children())
            renderInline(child, state);
        return;
    }
}
