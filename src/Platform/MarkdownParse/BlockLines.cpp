/*
 * Reads facts about lines from a cmark-gfm block tree through its internal fields: source lines,
 * node types, open flags and an HTML block's literal. topLevelInOrder checks the top-level sibling
 * chain. code walks the block tree iteratively and turns cmark's 1-based lines into a vector
 * indexed from 0. hasOpenCode follows the chain of open last children.
 */
#include "Platform/MarkdownParse/BlockLines.h"

#include <cmark-gfm.h>
#include <cmark-gfm/node.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

// Whether an HTML block runs to an end marker ("<!--" to "-->", "<?" to
// "?>", "<!X" to ">", "<![CDATA[" to "]]>", "<script", "<pre", "<style",
// "<textarea" to their closing tag) rather than to a blank line. Reads only
// the block's first line.
bool endsAtMarker(const cmark_chunk &literal)
{
    // Takes only the first line, trimmed and lower-cased, so "<SCRIPT" and "<![CDATA[" match the
    // lower-case markers.
    QByteArray lower =
        QByteArray::fromRawData(reinterpret_cast<const char *>(literal.data), literal.len)
            .trimmed();
    const qsizetype lineEnd = lower.indexOf('\n');
    if (lineEnd >= 0)
        lower.truncate(lineEnd);
    lower = lower.toLower();
    for (const char *marker : {"<!--", "<?", "<![cdata["}) {
        if (lower.startsWith(marker))
            return true;
    }
    // A declaration such as "<!doctype html>" is "<!" followed by a letter.
    if (lower.size() > 2 && lower.startsWith("<!") && lower[2] >= 'a' && lower[2] <= 'z')
        return true;
    for (const char *tag : {"<script", "<pre", "<style", "<textarea"}) {
        const qsizetype after = qsizetype(std::strlen(tag));
        // The tag name must end right there: "<pre>" and "<pre class" match, "<preview>" does not.
        if (lower.startsWith(tag) &&
            (after == lower.size() || lower[after] == '>' || lower[after] == ' ' ||
             lower[after] == '\t' || lower[after] == '\r'))
            return true;
    }
    return false;
}

} // namespace

bool BlockLines::topLevelInOrder(cmark_node *root, size_t lineCount)
{
    int previousEnd = 0;
    for (cmark_node *block = root->first_child; block; block = block->next) {
        // previousEnd starts at 0, so a first block with start_line 0 fails too, as does a table
        // that starts on its paragraph's line.
        if (block->start_line <= previousEnd || block->end_line < block->start_line ||
            size_t(block->end_line) > lineCount)
            return false;
        previousEnd = block->end_line;
    }
    return true;
}

std::vector<bool> BlockLines::code(cmark_node *root, size_t lineCount)
{
    std::vector<bool> inCode(lineCount, false);
    cmark_node *node = root->first_child;
    while (node) {
        const bool code = node->type == CMARK_NODE_CODE_BLOCK ||
            (node->type == CMARK_NODE_HTML_BLOCK && endsAtMarker(node->as.literal));
        if (code) {
            // Clamped to the vector; cmark line L sets index L-1.
            const int first = std::max(node->start_line, 1);
            const int last = std::min(node->end_line, static_cast<int>(lineCount));
            for (int line = first; line <= last; ++line)
                inCode[static_cast<size_t>(line - 1)] = true;
        } else if (node->first_child && CMARK_NODE_BLOCK_P(node->first_child)) {
            node = node->first_child;
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling, giving a pre-order walk without
        // recursion.
        while (node != root && !node->next)
            node = node->parent;
        node = node == root ? nullptr : node->next;
    }
    return inCode;
}

bool BlockLines::hasOpenCode(cmark_node *root)
{
    for (cmark_node *node = root->last_child; node && (node->flags & CMARK_NODE__OPEN);
         node = node->last_child) {
        // An HTML block counts here whatever way it ends, unlike in code().
        if (node->type == CMARK_NODE_CODE_BLOCK || node->type == CMARK_NODE_HTML_BLOCK)
            return true;
    }
    return false;
}
