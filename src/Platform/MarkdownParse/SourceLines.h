#pragma once

#include <QtGlobal>

#include <string_view>
#include <vector>

// The lines of a UTF-8 text as byte ranges. A line ends at LF, CR or CRLF.
namespace SourceLines {

struct Line
{
    qsizetype begin = 0; // first byte
    qsizetype end = 0; // one past the last byte before the line ending
    qsizetype next = 0; // first byte of the next line
};

std::vector<Line> split(std::string_view text);

// Space, tab, line feed, vertical tab, form feed or carriage return.
bool isSpace(char c);

// Whether the text holds nothing but isSpace characters.
bool isBlank(std::string_view text);

} // namespace SourceLines
