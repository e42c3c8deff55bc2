#pragma once

struct cmark_parser;

namespace CmarkParsers {

// A parser with the table, strikethrough and task list extensions attached
// and source positions on, kept for every text this thread reads with the
// same options: cmark-gfm hands over the tree and leaves the parser empty,
// its options and extensions kept, ready for the next text. A document with
// many directive blocks reads many short parts, for which setting a parser
// up would cost as much as reading them.
cmark_parser *reused(bool smart);

} // namespace CmarkParsers
