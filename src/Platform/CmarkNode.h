#pragma once

#include <cmark-gfm.h>
#include <cmark-gfm/node.h>

#include <string_view>

// Reads cmark-gfm's nodes in place. Its public getters copy a literal into a
// fresh C string on each call, which a renderer visiting every node cannot
// afford, so the node's fields are read here and nowhere else outside the
// parse itself.
namespace CmarkNode {

inline std::string_view text(const cmark_chunk &chunk)
{
    return {reinterpret_cast<const char *>(chunk.data), size_t(chunk.len)};
}

inline cmark_node_type type(const cmark_node *node)
{
    return cmark_node_type(node->type);
}

inline cmark_node *firstChild(const cmark_node *node)
{
    return node->first_child;
}

inline cmark_node *next(const cmark_node *node)
{
    return node->next;
}

inline bool isBlock(const cmark_node *node)
{
    return (node->type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
}

inline cmark_syntax_extension *extension(const cmark_node *node)
{
    return node->extension;
}

// Text, inline code and raw HTML: their text.
inline std::string_view literal(const cmark_node *node)
{
    return text(node->as.literal);
}

inline int headingLevel(const cmark_node *node)
{
    return node->as.heading.level;
}

inline std::string_view codeInfo(const cmark_node *node)
{
    return text(node->as.code.info);
}

inline std::string_view codeLiteral(const cmark_node *node)
{
    return text(node->as.code.literal);
}

inline bool isOrderedList(const cmark_node *node)
{
    return node->as.list.list_type == CMARK_ORDERED_LIST;
}

inline int listStart(const cmark_node *node)
{
    return node->as.list.start;
}

// Links and images: the destination.
inline std::string_view url(const cmark_node *node)
{
    return text(node->as.link.url);
}

} // namespace CmarkNode
