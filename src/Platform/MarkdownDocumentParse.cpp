/*
 * Holds the text as UTF-8 and the cmark trees that MarkdownDocumentReader builds from it during
 * construction, each tree freed through TreeDeleter. flattenedText reduces a subtree to plain
 * text, for nodes nested too deep to convert.
 */
#include "Platform/MarkdownDocumentParse.h"

#include "Platform/MarkdownParse/MarkdownDocumentReader.h"

#include <cmark-gfm.h>
#include <cmark-gfm/node.h>

#include <memory>

void MarkdownDocumentParse::TreeDeleter::operator()(cmark_node *node) const
{
    cmark_node_free(node);
}

MarkdownDocumentParse::MarkdownDocumentParse(const QString &text, MarkdownParseOptions options)
    : m_utf8(text.toUtf8())
{
    MarkdownDocumentReader(*this).read(options);
}

MarkdownDocumentParse::~MarkdownDocumentParse() = default;

// Leaves give their literals, a soft break a space and a hard break a newline; each block inside
// ends with one newline. Trailing newlines are dropped, so a paragraph "a *b*" gives "a b".
QByteArray MarkdownDocumentParse::flattenedText(cmark_node *node)
{
    QByteArray text;
    std::unique_ptr<cmark_iter, void (*)(cmark_iter *)> iter(cmark_iter_new(node), cmark_iter_free);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node *current = cmark_iter_get_node(iter.get());
        if (event == CMARK_EVENT_EXIT) {
            if (CMARK_NODE_BLOCK_P(current) && current != node && !text.endsWith('\n'))
                text += '\n';
            continue;
        }
        if (current->type == CMARK_NODE_SOFTBREAK) {
            text += ' ';
        } else if (current->type == CMARK_NODE_LINEBREAK) {
            text += '\n';
        } else if (!current->first_child) {
            if (const char *literal = cmark_node_get_literal(current))
                text += literal;
        }
    }
    while (text.endsWith('\n'))
        text.chop(1);
    return text;
}
