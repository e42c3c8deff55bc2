#include "Platform/MarkdownParse/QuoteRunGuard.h"

#include "Platform/MarkdownParse/TreeWalk.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cmark-gfm/cmark_ctype.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm/parser.h>
#include <cmark-gfm/utf8.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// The table extension's cell type, exported by cmark-gfm's extension library.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE_CELL;
}

namespace {

constexpr std::string_view kLeftDouble = "\xE2\x80\x9C";
constexpr std::string_view kRightDouble = "\xE2\x80\x9D";
constexpr std::string_view kRightSingle = "\xE2\x80\x99";

// The characters around a delimiter as the library's delimiter scan reads
// them: a line feed before the start and after the end, whole code points
// otherwise.
int32_t codePointBefore(std::string_view text, size_t at)
{
    if (at == 0)
        return '\n';
    size_t begin = at - 1;
    while (begin > 0 && (static_cast<unsigned char>(text[begin]) >> 6) == 2)
        --begin;
    int32_t point = '\n';
    if (cmark_utf8proc_iterate(reinterpret_cast<const uint8_t *>(text.data() + begin),
                               bufsize_t(at - begin), &point) < 0)
        return '\n';
    return point;
}

int32_t codePointAt(std::string_view text, size_t at)
{
    if (at >= text.size())
        return '\n';
    int32_t point = '\n';
    if (cmark_utf8proc_iterate(reinterpret_cast<const uint8_t *>(text.data() + at),
                               bufsize_t(text.size() - at), &point) < 0)
        return '\n';
    return point;
}

struct Flanking
{
    bool left = false;
    bool right = false;
};

// The delimiter text[begin, end) as the library classifies it.
Flanking flanking(std::string_view text, size_t begin, size_t end)
{
    const int32_t before = codePointBefore(text, begin);
    const int32_t after = codePointAt(text, end);
    const bool spaceBefore = cmark_utf8proc_is_space(before);
    const bool spaceAfter = cmark_utf8proc_is_space(after);
    const bool punctuationBefore = cmark_utf8proc_is_punctuation(before);
    const bool punctuationAfter = cmark_utf8proc_is_punctuation(after);
    Flanking f;
    f.left = !spaceAfter && (!punctuationAfter || spaceBefore || punctuationBefore);
    f.right = !spaceBefore && (!punctuationBefore || spaceAfter || punctuationAfter);
    return f;
}

bool readsInlines(cmark_node *node)
{
    return node->type == CMARK_NODE_PARAGRAPH || node->type == CMARK_NODE_HEADING ||
        (CMARK_NODE_TABLE_CELL != CMARK_NODE_NONE && node->type == CMARK_NODE_TABLE_CELL);
}

// Whether the block holds enough quotes to matter and nothing in which a
// quote could stay as written (a code span, raw HTML or an autolink, a
// link's destination or title: every link needs a "]", a link reference
// definition too) or whose pairing could depend on the quotes: the library
// remembers where a failed emphasis or strikethrough search stopped by the
// delimiter before it, which may be a quote, and loses that mark when the
// quote is taken off the stack.
bool worthSettling(std::string_view text)
{
    int quotes = 0;
    for (const char c : text) {
        if (c == '`' || c == '<' || c == ']' || c == '*' || c == '_' || c == '~')
            return false;
        if (c == '"' || c == '\'')
            ++quotes;
    }
    return quotes >= QuoteRunGuard::minimumQuotes;
}

// The block's inline content with the quotes written out as described in
// the header; empty when nothing changes.
std::string settled(std::string_view text)
{
    enum class LastSingle { Nothing, Opening, Closing };
    LastSingle last = LastSingle::Nothing;
    std::string out;
    size_t copied = 0;
    const auto replace = [&](size_t at, std::string_view with) {
        if (out.empty())
            out.reserve(text.size() + text.size() / 2);
        out.append(text.data() + copied, at - copied);
        out.append(with);
        copied = at + 1;
    };
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\\' && at + 1 < text.size() && cmark_ispunct(text[at + 1])) {
            at += 2;
            continue;
        }
        if (c == '"') {
            replace(at, flanking(text, at, at + 1).right ? kRightDouble : kLeftDouble);
            ++at;
            continue;
        }
        if (c == '\'') {
            const Flanking f = flanking(text, at, at + 1);
            const int32_t before = codePointBefore(text, at);
            const bool opens = f.left && !f.right && before != ']' && before != ')';
            if (opens) {
                last = LastSingle::Opening;
            } else if (f.right && last != LastSingle::Closing) {
                last = LastSingle::Closing;
            } else {
                // Not on the stack at all, or a closing quote that pairs as
                // the one before it did.
                replace(at, kRightSingle);
            }
            ++at;
            continue;
        }
        ++at;
    }
    if (out.empty())
        return out;
    out.append(text.data() + copied, text.size() - copied);
    return out;
}

void settleBlock(cmark_node *node)
{
    const std::string_view text(reinterpret_cast<const char *>(node->content.ptr),
                                size_t(node->content.size));
    if (!worthSettling(text))
        return;
    const std::string written = settled(text);
    if (!written.empty())
        cmark_strbuf_set(&node->content, reinterpret_cast<const unsigned char *>(written.data()),
                         bufsize_t(written.size()));
}

} // namespace

void QuoteRunGuard::settle(cmark_node *root)
{
    TreeWalk::eachNode(root, [](cmark_node *node) {
        if (readsInlines(node) && node->content.size > 0)
            settleBlock(node);
        return true;
    });
}

cmark_node *QuoteRunGuard::finish(cmark_parser *parser, std::string_view text)
{
    const auto quotes =
        std::count(text.begin(), text.end(), '"') + std::count(text.begin(), text.end(), '\'');
    if (quotes >= minimumQuotes) {
        if (text.back() != '\n' && text.back() != '\r')
            cmark_parser_feed(parser, "\n", 1);
        settle(parser->root);
    }
    return cmark_parser_finish(parser);
}
