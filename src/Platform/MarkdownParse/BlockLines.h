#pragma once

#include <cstddef>
#include <vector>

struct cmark_node;

// What cmark-gfm's block structure says about the lines of the text it
// parsed. Lines are counted from 0 here; cmark-gfm counts them from 1.
namespace BlockLines {

// Whether the top-level blocks' source lines can be trusted: each within
// the text, in order, none overlapping the one before. (Where a table takes
// the last line of a paragraph, cmark-gfm leaves the paragraph without lines
// and lets the table start on the paragraph's first.)
bool topLevelInOrder(cmark_node *root, size_t lineCount);

// Marks the lines of code blocks (fenced or indented, at any depth, inside
// list items and quotes too) and of HTML blocks that run to an end marker.
// Walks block nodes only, without recursion.
std::vector<bool> code(cmark_node *root, size_t lineCount);

// Whether a code or HTML block is still open at the end of the text fed so
// far: its lines are not final until the parse is finished.
bool hasOpenCode(cmark_node *root);

} // namespace BlockLines
