#pragma once

#include <string>
#include <string_view>
#include <vector>

struct cmark_parser;

// cmark-gfm's table extension (0.29.0.gfm.6) appends each cell of a row to
// a list it walks from the start, and does so again for every check of the
// row, so a row costs the square of its cells: a table of 4,000 columns and
// ten rows takes over half a second, one of 20,000 cells a row seconds,
// whatever its number of columns (a body row keeps only as many cells as
// the header has, but the extension reads them all first).
//
// So the library reads each line with more cell separators than that cut
// after them (its line break kept): it finds the same blocks, and the cells
// it keeps from a cut line are the line's first cells. For a table of at
// most maxCells columns that is all of them. The cells of a wider table are
// then read here from the whole lines, in one pass over them, into the
// library's tree before it reads their inline content: the table is the
// library's own, read in time that grows with its size.
//
// A table wider than maxColumns (more than the library's tables count) is
// read as the text it is written as: a backslash before the first "|" of
// its delimiter row keeps the library from starting a table there, and
// one before each "-" keeps smart punctuation from making dashes of them
// (an escaped character shows as itself; the backslash shows as nothing).
namespace WideTableRows {

// A cut line keeps at least this many cells.
inline constexpr int maxCells = 128;
inline constexpr int maxColumns = 65535;
// Empty cells added to rows shorter than their wide table, in all of one
// reading at most: past them rows stay short, so that a few bytes a row
// never make millions of cells.
inline constexpr int maxFilledCells = 1 << 19;

struct Cut
{
    // Empty when no line was cut; otherwise ends with a line break (one is
    // added after a last line without one, which changes nothing in the
    // tree).
    std::string text;
    // The lines cut, counted from 1.
    std::vector<int> lines;
};

// Cuts every line that holds too many separators; with `only`, only those
// of these lines (sorted) that do.
Cut cut(std::string_view text, const std::vector<int> *only = nullptr);

struct Reading
{
    // The cut lines that are rows of a table the tree now holds whole.
    std::vector<int> rows;
    // Whether every cut line is one of them and no table is to be read as
    // text: the tree stands.
    bool kept = true;
    // The delimiter rows (lines from 1, sorted) of the tables that the cut
    // made tables and the whole lines do not (their header and delimiter
    // rows differ in cells), and of those too wide to keep.
    std::vector<int> notTables;
    std::vector<int> tooWide;
};

// Gives the wide tables of the tree of `parser`, fed `cut.text` (cut from
// `text`) and not finished yet, the cells of their whole lines, and tells
// how the tree stands.
Reading widen(cmark_parser *parser, std::string_view text, const Cut &cut);

// The text with the delimiter rows of `notTables` broken as the library
// would read them, and those of `tooWide` as written, as described above.
std::string asText(std::string_view text, const std::vector<int> &notTables,
                   const std::vector<int> &tooWide);

} // namespace WideTableRows
