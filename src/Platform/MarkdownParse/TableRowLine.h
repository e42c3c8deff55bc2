#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One line of a table as cmark-gfm's table extension splits it into cells:
// a "|" is a separator unless a backslash stands right before it; a row may
// open with a separator and end with one (white space after it aside); a
// cell's text is what lies between two separators, each "\|" in it read as
// "|", trimmed of white space.
//
// Where the row begins on the line (after a quotation's ">" or a list
// item's indentation) is not known here; no separator stands before it,
// so whether the row opens with one is the caller's to say.
class TableRowLine
{
public:
    // `line` without its line break.
    explicit TableRowLine(std::string_view line);

    std::string_view text() const { return m_line; }
    int separators() const { return int(m_separators.size()); }
    // Whether a separator ends the row.
    bool closed() const { return m_closed; }
    // The row's number of cells.
    int cells(bool opened) const;

    // Byte offsets in the line of cell `index`'s text [begin, end): from
    // just after the separator before it to the separator after it or the
    // end of the line. The first cell of a row that does not open with a
    // separator has no separator before it and cannot be asked for.
    size_t cellBegin(int index, bool opened) const;
    size_t cellEnd(int index, bool opened) const;
    // The cell's text as the table reads it.
    std::string cellText(int index, bool opened) const;
    // Whether the cell is one of a delimiter row: a run of "-" with a ":"
    // at either end or none, white space around.
    bool isDelimiterCell(int index, bool opened) const;

    // The offset of the byte just after the separator numbered `count`
    // (from 1), or the line's length when it has fewer.
    size_t afterSeparator(int count) const;

private:
    std::string_view m_line;
    std::vector<size_t> m_separators;
    bool m_closed = false;
};
