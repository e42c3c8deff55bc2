#pragma once

#include <string_view>

struct cmark_node;
struct cmark_parser;

// cmark-gfm (0.29.0.gfm.6) keeps a smart quote on its delimiter stack after
// pairing it, so every later closing quote of a paragraph walks back over
// all the closing quotes before it: a run of straight quotes, or one quoted
// word followed by thousands of apostrophes, costs the square of its length
// (two minutes for 160 KB of '"').
//
// Between reading the blocks and reading their inline content, this writes
// as the curly characters the library would give them the straight quotes
// whose rendering does not depend on pairing, in the paragraphs, headings
// and table cells that hold many quotes and nothing in which a quote stays
// straight (code spans, raw HTML, links) or whose pairing a quote could
// change (emphasis, strikethrough). The output is the library's own for
// such a block; only the number of text nodes it is cut into changes.
//
// A double quote is closing (right) when it is right-flanking and opening
// (left) otherwise, whatever it pairs with. A single quote is right unless
// it opens and a closing single quote pairs with it; a closing single
// quote that comes after another, with no opening one between them, pairs
// with what the one before it paired with, so it changes nothing and is
// written out. The other single quotes (openers and the closer that first
// follows each) stay for the library to pair.
namespace QuoteRunGuard {

// Blocks with fewer quotes than this are left alone: the library's cost for
// them is small, and most notes never reach the scan.
inline constexpr int minimumQuotes = 256;

// Rewrites the inline content of the blocks under `root` (a parser's
// document before cmark_parser_finish, with every line fed) as described.
void settle(cmark_node *root);

// cmark_parser_finish for a smart-punctuation parser that was fed `text`,
// the quotes settled first when the text holds enough of them. A last line
// without its line break is still in the parser's buffer then: it gets one,
// which changes nothing in the tree.
cmark_node *finish(cmark_parser *parser, std::string_view text);

} // namespace QuoteRunGuard
