/*
 * Records the offsets of a table line's unescaped "|" separators once, and answers from them how
 * many cells the row has, where each cell lies, what text it reads as, and whether it fits a
 * delimiter row.
 */
#include "Platform/MarkdownParse/TableRowLine.h"

namespace {

// White space inside a row, as the table's scanner reads it.
bool isRowSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isTrimmed(char c)
{
    return isRowSpace(c) || c == '\n' || c == '\r';
}

} // namespace

TableRowLine::TableRowLine(std::string_view line)
    : m_line(line)
{
    for (size_t at = 0; at < line.size(); ++at) {
        if (line[at] == '|' && (at == 0 || line[at - 1] != '\\'))
            m_separators.push_back(at);
    }
    if (!m_separators.empty()) {
        size_t after = m_separators.back() + 1;
        while (after < line.size() && isRowSpace(line[after]))
            ++after;
        // Only row white space may follow the last separator for the row to be closed; a line
        // break there would leave it open.
        m_closed = after == line.size();
    }
}

int TableRowLine::cells(bool opened) const
{
    // For "| a | b |" read as opened: 3 separators + 1 - 1 - 1 = 2 cells.
    return separators() + 1 - (opened ? 1 : 0) - (m_closed ? 1 : 0);
}

size_t TableRowLine::cellBegin(int index, bool opened) const
{
    // Cell index maps to separator index + (opened ? 1 : 0) - 1, so an opened row's cell 0 begins
    // right after separator 0.
    return m_separators[size_t(index + (opened ? 1 : 0) - 1)] + 1;
}

size_t TableRowLine::cellEnd(int index, bool opened) const
{
    const size_t after = size_t(index + (opened ? 1 : 0));
    return after < m_separators.size() ? m_separators[after] : m_line.size();
}

std::string TableRowLine::cellText(int index, bool opened) const
{
    size_t begin = cellBegin(index, opened);
    size_t end = cellEnd(index, opened);
    std::string text;
    text.reserve(end - begin);
    for (size_t at = begin; at < end; ++at) {
        // Drops only the backslash of "\|", so the cell "a\|b" reads as "a|b"; other backslashes
        // are kept.
        if (m_line[at] == '\\' && at + 1 < end && m_line[at + 1] == '|')
            continue;
        text += m_line[at];
    }
    size_t first = 0;
    while (first < text.size() && isTrimmed(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && isTrimmed(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool TableRowLine::isDelimiterCell(int index, bool opened) const
{
    size_t at = cellBegin(index, opened);
    const size_t end = cellEnd(index, opened);
    while (at < end && isRowSpace(m_line[at]))
        ++at;
    if (at < end && m_line[at] == ':')
        ++at;
    const size_t dashes = at;
    while (at < end && m_line[at] == '-')
        ++at;
    // At least one dash is needed: an empty cell or a lone ":" is not a delimiter cell.
    if (at == dashes)
        return false;
    if (at < end && m_line[at] == ':')
        ++at;
    while (at < end && isRowSpace(m_line[at]))
        ++at;
    return at == end;
}

size_t TableRowLine::afterSeparator(int count) const
{
    // On "a|b", afterSeparator(1) is 2; a count of 0 or past the last separator gives the length,
    // 3.
    return count >= 1 && size_t(count) <= m_separators.size() ? m_separators[size_t(count) - 1] + 1
                                                             : m_line.size();
}
