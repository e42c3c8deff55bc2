/*
 * Splits a text into the byte ranges of its lines, with a faster memchr path for texts without any
 * carriage return, and tests bytes and ranges for white space.
 */
#include "Platform/MarkdownParse/SourceLines.h"

#include <algorithm>
#include <cstring>

std::vector<SourceLines::Line> SourceLines::split(std::string_view text)
{
    std::vector<Line> lines;
    const qsizetype size = qsizetype(text.size());
    const char *data = text.data();
    qsizetype begin = 0;
    if (!std::memchr(data, '\r', size_t(size))) {
        // Line feeds only: let memchr find them.
        while (begin < size) {
            const void *found = std::memchr(data + begin, '\n', size_t(size - begin));
            const qsizetype end = found ? qsizetype(static_cast<const char *>(found) - data) : size;
            // A text ending in a line feed gets no empty last line: "a\n" gives the single line
            // {0, 1, 2}, and a last line without a line feed gets next equal to the size.
            lines.push_back({begin, end, found ? end + 1 : size});
            begin = end + 1;
        }
        return lines;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        qsizetype next = i + 1;
        if (c == '\r' && next < size && data[next] == '\n')
            ++next;
        lines.push_back({begin, i, next});
        begin = next;
        // Skips the LF of a CRLF pair, so "a\r\nb" gives {0, 1, 3} and then, after the loop, {3,
        // 4, 4}.
        i = next - 1;
    }
    if (begin < size)
        lines.push_back({begin, size, size});
    return lines;
}

bool SourceLines::isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool SourceLines::isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isSpace);
}
