#include "Platform/MarkdownParse/WideTableRows.h"

#include "Platform/MarkdownParse/SourceLines.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cmark-gfm/node.h>

#include <algorithm>
#include <utility>

// The table extension's node types, exported by cmark-gfm's extension
// library.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
}

namespace {

// Where the line would be cut: one past its (maxCells + 1)th separator, a
// "|" with no backslash before it (escaped either way); `end` when it
// holds no more separators than that.
size_t cutPoint(std::string_view text, size_t begin, size_t end)
{
    int separators = 0;
    size_t keptEnd = end;
    for (size_t at = begin; at < end; ++at) {
        if (text[at] != '|' || (at > begin && text[at - 1] == '\\'))
            continue;
        ++separators;
        if (separators == WideTableRows::maxCells + 1)
            keptEnd = at + 1;
        else if (separators > WideTableRows::maxCells + 1)
            return keptEnd;
    }
    return end;
}

bool contains(const std::vector<int> &sorted, int value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

} // namespace

WideTableRows::Cut WideTableRows::cut(std::string_view text, const std::vector<int> *only)
{
    Cut result;
    // Too few separators in the whole text for any line to hold too many.
    if (std::count(text.begin(), text.end(), '|') <= maxCells + 1)
        return result;
    const std::vector<SourceLines::Line> lines = SourceLines::split(text);
    size_t copied = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        const int number = int(index) + 1;
        if (only && !contains(*only, number))
            continue;
        const SourceLines::Line &line = lines[index];
        const size_t keptEnd = cutPoint(text, size_t(line.begin), size_t(line.end));
        if (keptEnd == size_t(line.end))
            continue;
        if (result.lines.empty())
            result.text.reserve(text.size());
        result.text.append(text.data() + copied, keptEnd - copied);
        copied = size_t(line.end);
        result.lines.push_back(number);
    }
    if (!result.lines.empty())
        result.text.append(text.data() + copied, text.size() - copied);
    return result;
}

bool WideTableRows::rowsKept(cmark_node *root, const std::vector<int> &lines,
                             std::vector<int> &rows, std::vector<int> &wideTables)
{
    // The body rows of the narrow tables, and the lines from the start of
    // each table to its delimiter row (the line before its first body row,
    // or its last line), which end with the delimiter row's line.
    std::vector<int> bodyRows;
    std::vector<std::pair<int, int>> heads;
    cmark_node *node = root;
    while (node) {
        if (node->type == CMARK_NODE_TABLE) {
            const bool narrow = cmark_gfm_extensions_get_table_columns(node) <= maxCells;
            int delimiter = node->end_line;
            bool firstBody = true;
            for (cmark_node *row = node->first_child; row; row = row->next) {
                if (row->type != CMARK_NODE_TABLE_ROW ||
                    cmark_gfm_extensions_get_table_row_is_header(row))
                    continue;
                if (firstBody)
                    delimiter = row->start_line - 1;
                firstBody = false;
                if (narrow)
                    bodyRows.push_back(row->start_line);
            }
            heads.emplace_back(node->start_line, delimiter);
        } else if (node->first_child) {
            node = node->first_child;
            continue;
        }
        while (node != root && !node->next)
            node = node->parent;
        if (node == root)
            break;
        node = node->next;
    }
    std::sort(bodyRows.begin(), bodyRows.end());
    bool kept = true;
    for (const int line : lines) {
        if (contains(bodyRows, line)) {
            rows.push_back(line);
            continue;
        }
        kept = false;
        for (const auto &[first, delimiter] : heads) {
            if (line >= first && line <= delimiter)
                wideTables.push_back(delimiter);
        }
    }
    std::sort(wideTables.begin(), wideTables.end());
    wideTables.erase(std::unique(wideTables.begin(), wideTables.end()), wideTables.end());
    return kept;
}

std::string WideTableRows::withoutTables(std::string_view text,
                                         const std::vector<int> &delimiterLines)
{
    const std::vector<SourceLines::Line> lines = SourceLines::split(text);
    std::string out;
    out.reserve(text.size() + delimiterLines.size());
    size_t copied = 0;
    for (const int delimiter : delimiterLines) {
        const size_t index = size_t(delimiter) - 1;
        if (delimiter < 1 || index >= lines.size())
            continue;
        const SourceLines::Line &line = lines[index];
        for (size_t at = size_t(line.begin); at < size_t(line.end); ++at) {
            if (text[at] != '|' || (at > size_t(line.begin) && text[at - 1] == '\\'))
                continue;
            out.append(text.data() + copied, at - copied);
            out += '\\';
            copied = at;
            break;
        }
    }
    out.append(text.data() + copied, text.size() - copied);
    return out;
}
