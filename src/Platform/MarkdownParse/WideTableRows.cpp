#include "Platform/MarkdownParse/WideTableRows.h"

#include "Platform/MarkdownParse/SourceLines.h"
#include "Platform/MarkdownParse/TableRowLine.h"
#include "Platform/MarkdownParse/TreeWalk.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cmark-gfm/buffer.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm/parser.h>

#include <algorithm>
#include <cstdint>

// The table extension's node types, exported by cmark-gfm's extension
// library.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
}

namespace {

bool isIndent(char c)
{
    return c == ' ' || c == '\t';
}

// Whether the line's row seems to open with a separator: the first thing
// after what a quotation or a list item may put before it is a "|". Only a
// guess (the blocks are not known yet), which keeps a table's header and
// delimiter rows as many cells apart after the cut as they were before it
// when one opens with a separator and the other does not.
bool seemsOpened(std::string_view line)
{
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (isIndent(c) || c == '>') {
            ++at;
            continue;
        }
        if ((c == '-' || c == '+' || c == '*') && at + 1 < line.size() && isIndent(line[at + 1])) {
            at += 2;
            continue;
        }
        size_t digits = at;
        while (digits < line.size() && digits - at < 9 && line[digits] >= '0' && line[digits] <= '9')
            ++digits;
        if (digits > at && digits + 1 < line.size() &&
            (line[digits] == '.' || line[digits] == ')') && isIndent(line[digits + 1])) {
            at = digits + 2;
            continue;
        }
        break;
    }
    return at < line.size() && line[at] == '|';
}

// Where the line is cut: one past the separator that ends its cell number
// maxCells + 1 (maxCells when the guess of its opening separator is
// wrong), when more cells follow; the line's end otherwise. Every line
// fed then holds at most maxCells + 1 cells when the guess is right, so
// a table's header and delimiter rows keep the same number of cells when
// they had the same.
size_t cutPoint(std::string_view line)
{
    const int kept = WideTableRows::maxCells + (seemsOpened(line) ? 2 : 1);
    int separators = 0;
    for (size_t at = 0; at < line.size(); ++at) {
        if (line[at] != '|' || (at > 0 && line[at - 1] == '\\'))
            continue;
        if (++separators < kept)
            continue;
        for (size_t after = at + 1; after < line.size(); ++after) {
            if (line[after] != ' ' && line[after] != '\t' && line[after] != '\v' &&
                line[after] != '\f')
                return at + 1;
        }
        return line.size();
    }
    return line.size();
}

bool contains(const std::vector<int> &sorted, int value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

std::string_view lineText(std::string_view text, const std::vector<SourceLines::Line> &lines,
                          int number)
{
    if (number < 1 || size_t(number) > lines.size())
        return {};
    const SourceLines::Line &line = lines[size_t(number) - 1];
    return text.substr(size_t(line.begin), size_t(line.end - line.begin));
}

// Fills the wide tables of one tree, as WideTableRows describes.
class TableWidener
{
public:
    TableWidener(cmark_parser *parser, std::string_view text, const WideTableRows::Cut &cut,
                 WideTableRows::Reading &reading)
        : m_parser(parser)
        , m_text(text)
        , m_cut(cut)
        , m_reading(reading)
    {
    }

    void run()
    {
        TreeWalk::eachNode(m_parser->root, [this](cmark_node *node) {
            if (node->type != CMARK_NODE_TABLE)
                return true;
            table(node);
            return false;
        });
        for (const int line : m_cut.lines) {
            if (!contains(m_reading.rows, line))
                m_reading.kept = false;
        }
    }

private:
    struct Row
    {
        cmark_node *node = nullptr;
        int line = 0;
        bool opened = false;
    };

    bool isCut(int line) const { return contains(m_cut.lines, line); }

    void keepCutRow(int line)
    {
        if (isCut(line) && (m_reading.rows.empty() || m_reading.rows.back() < line))
            m_reading.rows.push_back(line);
    }

    std::string_view whole(int line)
    {
        if (m_wholeLines.empty())
            m_wholeLines = SourceLines::split(m_text);
        return lineText(m_text, m_wholeLines, line);
    }

    std::string_view fed(int line)
    {
        if (m_fedLines.empty())
            m_fedLines = SourceLines::split(m_cut.text);
        return lineText(m_cut.text, m_fedLines, line);
    }

    // How many separators open the row, from what the library made of the
    // fed line: its number of cells; -1 when that cannot be.
    int openingFrom(int line, int cells)
    {
        const TableRowLine row(fed(line));
        const int opening = row.separators() + 1 - (row.closed() ? 1 : 0) - cells;
        return opening == 0 || opening == 1 ? opening : -1;
    }

    void table(cmark_node *table)
    {
        Row header;
        std::vector<Row> body;
        for (cmark_node *row = table->first_child; row; row = row->next) {
            if (row->type != CMARK_NODE_TABLE_ROW)
                continue;
            if (cmark_gfm_extensions_get_table_row_is_header(row))
                header.node = row;
            else
                body.push_back({row, row->start_line, false});
        }
        if (!header.node)
            return;
        const int delimiter = !body.empty()             ? body.front().line - 1
            : (table->flags & CMARK_NODE__OPEN) != 0 ? m_parser->line_number
                                                     : table->end_line;
        header.line = delimiter - 1;
        const int cutColumns = cmark_gfm_extensions_get_table_columns(table);
        if (cutColumns <= WideTableRows::maxCells && !isCut(header.line) && !isCut(delimiter)) {
            // Every cut body row keeps at least as many cells as the table has.
            for (const Row &row : body)
                keepCutRow(row.line);
            return;
        }

        // The rows' opening separators, before anything changes.
        const int headerOpening = openingFrom(header.line, cutColumns);
        const int delimiterOpening = openingFrom(delimiter, cutColumns);
        if (headerOpening < 0 || delimiterOpening < 0)
            return;
        header.opened = headerOpening == 1;
        for (Row &row : body) {
            cmark_node *first = row.node->first_child;
            const int offset = first ? first->start_column - table->start_column : -1;
            if (offset != 0 && offset != 1)
                return;
            row.opened = offset == 1;
        }

        const TableRowLine headerLine(whole(header.line));
        const TableRowLine delimiterLine(whole(delimiter));
        const int columns = headerLine.cells(header.opened);
        const bool opened = delimiterOpening == 1;
        bool isTable = delimiterLine.cells(opened) == columns;
        for (int index = cutColumns; isTable && index < columns; ++index)
            isTable = delimiterLine.isDelimiterCell(index, opened);
        if (!isTable) {
            m_reading.notTables.push_back(delimiter);
            return;
        }
        if (columns > WideTableRows::maxColumns) {
            m_reading.tooWide.push_back(delimiter);
            return;
        }

        std::vector<uint8_t> alignments(size_t(columns), 0);
        const uint8_t *cutAlignments = cmark_gfm_extensions_get_table_alignments(table);
        std::copy(cutAlignments, cutAlignments + cutColumns, alignments.begin());
        for (int index = cutColumns; index < columns; ++index) {
            const std::string cell = delimiterLine.cellText(index, opened);
            const bool left = !cell.empty() && cell.front() == ':';
            const bool right = !cell.empty() && cell.back() == ':';
            alignments[size_t(index)] = left && right ? 'c' : left ? 'l' : right ? 'r' : 0;
        }
        uint8_t *replaced = cmark_gfm_extensions_get_table_alignments(table);
        cmark_gfm_extensions_set_table_alignments(table, uint16_t(columns), alignments.data());
        cmark_node_mem(table)->free(replaced);
        cmark_gfm_extensions_set_table_columns(table, uint16_t(columns));

        keepCutRow(header.line);
        keepCutRow(delimiter);
        fillRow(table, header, cutColumns, columns);
        for (const Row &row : body) {
            keepCutRow(row.line);
            fillRow(table, row, cutColumns, columns);
        }
    }

    // Gives the row the cells of its whole line, up to `columns`, and empty
    // ones after them.
    void fillRow(cmark_node *table, const Row &row, int cutColumns, int columns)
    {
        const TableRowLine fedLine(fed(row.line));
        const TableRowLine line(whole(row.line));
        const int kept = std::max(1, std::min(fedLine.cells(row.opened), cutColumns));
        // The cells the library kept; after them, at most the empty ones it
        // added to a short row.
        cmark_node *last = row.node->first_child;
        for (int index = 1; index < kept && last && last->next; ++index)
            last = last->next;
        if (!last)
            return;
        while (cmark_node *extra = last->next) {
            if (extra == m_parser->current)
                return;
            cmark_node_free(extra);
        }
        const int cells = std::min(line.cells(row.opened), columns);
        // The library numbers a cell's columns from the table's first
        // column and the row's first byte; the kept cell before the new
        // ones gives where that byte is on the line.
        const size_t lastBegin =
            kept - 1 > 0 || row.opened ? line.cellBegin(kept - 1, row.opened) : 0;
        const int rowStart = int(lastBegin) - (last->start_column - table->start_column);
        const bool isHeader = cmark_gfm_extensions_get_table_row_is_header(row.node) != 0;
        const int cellLine = isHeader ? last->start_line : row.line;
        cmark_syntax_extension *extension = last->extension;
        cmark_mem *mem = cmark_node_mem(row.node);
        for (int index = kept; index < columns; ++index) {
            cmark_node *cell = cmark_node_new_with_mem_and_ext(CMARK_NODE_TABLE_CELL, mem, extension);
            cell->start_line = cell->end_line = cellLine;
            if (index < cells) {
                const size_t begin = line.cellBegin(index, row.opened);
                const size_t end = line.cellEnd(index, row.opened);
                size_t content = begin;
                while (content < end && (line.text()[content] == ' ' || line.text()[content] == '\t'))
                    ++content;
                cell->start_column = table->start_column + int(begin) - rowStart;
                cell->end_column = table->start_column + int(end) - 1 - rowStart;
                cell->internal_offset = int(content - begin);
                const std::string text = line.cellText(index, row.opened);
                cmark_strbuf_set(&cell->content, reinterpret_cast<const unsigned char *>(text.data()),
                                 bufsize_t(text.size()));
            } else {
                if (m_filled >= WideTableRows::maxFilledCells) {
                    cmark_node_free(cell);
                    break;
                }
                ++m_filled;
                cell->start_line = cell->end_line = row.line;
            }
            cmark_node_append_child(row.node, cell);
        }
        // The header row ends where its whole line does.
        if (isHeader)
            row.node->end_column += int(line.text().size()) - int(fedLine.text().size());
    }

    cmark_parser *m_parser;
    std::string_view m_text;
    const WideTableRows::Cut &m_cut;
    WideTableRows::Reading &m_reading;
    std::vector<SourceLines::Line> m_wholeLines;
    std::vector<SourceLines::Line> m_fedLines;
    int m_filled = 0;
};

} // namespace

WideTableRows::Cut WideTableRows::cut(std::string_view text, const std::vector<int> *only)
{
    Cut result;
    // Too few separators in the whole text for any line to hold too many.
    if (std::count(text.begin(), text.end(), '|') < maxCells + 1)
        return result;
    const std::vector<SourceLines::Line> lines = SourceLines::split(text);
    size_t copied = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        const int number = int(index) + 1;
        if (only && !contains(*only, number))
            continue;
        const SourceLines::Line &line = lines[index];
        const std::string_view written =
            text.substr(size_t(line.begin), size_t(line.end - line.begin));
        const size_t kept = cutPoint(written);
        if (kept == written.size())
            continue;
        if (result.lines.empty())
            result.text.reserve(text.size() + 1);
        result.text.append(text.data() + copied, size_t(line.begin) + kept - copied);
        copied = size_t(line.end);
        result.lines.push_back(number);
    }
    if (result.lines.empty())
        return result;
    result.text.append(text.data() + copied, text.size() - copied);
    if (result.text.back() != '\n' && result.text.back() != '\r')
        result.text += '\n';
    return result;
}

WideTableRows::Reading WideTableRows::widen(cmark_parser *parser, std::string_view text,
                                            const Cut &cut)
{
    Reading reading;
    TableWidener(parser, text, cut, reading).run();
    if (!reading.notTables.empty() || !reading.tooWide.empty())
        reading.kept = false;
    return reading;
}

std::string WideTableRows::asText(std::string_view text, const std::vector<int> &notTables,
                                  const std::vector<int> &tooWide)
{
    std::vector<int> delimiters = notTables;
    delimiters.insert(delimiters.end(), tooWide.begin(), tooWide.end());
    std::sort(delimiters.begin(), delimiters.end());
    delimiters.erase(std::unique(delimiters.begin(), delimiters.end()), delimiters.end());
    const std::vector<SourceLines::Line> lines = SourceLines::split(text);
    std::string out;
    out.reserve(text.size() + delimiters.size());
    size_t copied = 0;
    for (const int delimiter : delimiters) {
        const size_t index = size_t(delimiter) - 1;
        if (delimiter < 1 || index >= lines.size())
            continue;
        const SourceLines::Line &line = lines[index];
        const bool asWritten = contains(tooWide, delimiter);
        bool escapedSeparator = false;
        for (size_t at = size_t(line.begin); at < size_t(line.end); ++at) {
            const bool separator =
                text[at] == '|' && (at == size_t(line.begin) || text[at - 1] != '\\');
            const bool escape = (separator && !escapedSeparator) || (asWritten && text[at] == '-');
            if (!escape)
                continue;
            if (separator)
                escapedSeparator = true;
            out.append(text.data() + copied, at - copied);
            out += '\\';
            copied = at;
            if (!asWritten)
                break;
        }
    }
    out.append(text.data() + copied, text.size() - copied);
    return out;
}
