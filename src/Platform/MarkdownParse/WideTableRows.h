#pragma once

#include <string>
#include <string_view>
#include <vector>

struct cmark_node;

// cmark-gfm's table extension (0.29.0.gfm.6) appends each cell of a row to
// a list it walks from the start, so a row costs the square of its cells:
// a table row of 20,000 cells takes seconds, whether the table has that
// many columns or two (a body row keeps only as many cells as the header
// has, but the extension reads them all first).
//
// Before the library reads a text, a line with more cell separators than
// any table here keeps is cut after them (its line break kept): as a body
// row of a table of at most maxCells columns, it gives the same cells as
// the whole line, and the rest of the line was dropped anyway. Whether every
// cut line was read as such a row is checked on the tree read from the cut
// text; where one was not, the text is read again as written.
//
// A table whose header row has more than maxCells cells is read as the text
// it is written as: a backslash before the first "|" of its delimiter row
// keeps the library from starting a table there (and shows as nothing, an
// escaped "|" being a plain "|").
namespace WideTableRows {

inline constexpr int maxCells = 128;

struct Cut
{
    // Empty when no line was cut.
    std::string text;
    // The lines cut, counted from 1.
    std::vector<int> lines;
};

// Cuts every line that holds too many separators; with `only`, only those
// of these lines (sorted) that do.
Cut cut(std::string_view text, const std::vector<int> *only = nullptr);

// Whether every cut line is a body row of a table of at most maxCells
// columns in `root`, read from the cut text. The lines that are go to
// `rows`; the delimiter row lines of the tables whose header or delimiter
// row was cut go to `wideTables`. Both sorted.
bool rowsKept(cmark_node *root, const std::vector<int> &lines, std::vector<int> &rows,
              std::vector<int> &wideTables);

// The text with each of these delimiter rows (lines counted from 1) broken
// as described above.
std::string withoutTables(std::string_view text, const std::vector<int> &delimiterLines);

} // namespace WideTableRows
