/*
 * Recognises directive lines by a hand scan. read walks the name, optional parentheses and an
 * optional brace, and requires the line to end there. isClosing trims the line and tests for a
 * lone brace.
 */
#include "Platform/MarkdownParse/DirectiveLine.h"

#include "Platform/MarkdownParse/SourceLines.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

bool DirectiveLine::read(const QString &line, DirectiveLine &out)
{
    // Index 0 holds the "@", which the caller checks. For example, "@Note(a b) {" gives the name
    // "Note", the arguments "a b" and the role Opener.
    qsizetype i = 1;
    const qsizetype size = line.size();
    if (i >= size || !line[i].isLetter())
        return false;
    while (
        i < size &&
        (line[i].isLetterOrNumber() || line[i] == QLatin1Char('_') || line[i] == QLatin1Char('-')))
        ++i;
    out.name = line.mid(1, i - 1);
    while (i < size && isBlank(line[i]))
        ++i;
    if (i < size && line[i] == QLatin1Char('(')) {
        // The arguments run to the first ")", so in "@x(a)b)" the trailing "b)" makes the line
        // fail.
        const qsizetype close = line.indexOf(QLatin1Char(')'), i + 1);
        if (close < 0)
            return false;
        out.arguments = line.mid(i + 1, close - i - 1);
        out.hasArguments = true;
        i = close + 1;
        while (i < size && isBlank(line[i]))
            ++i;
    }
    out.role = Role::Bare;
    if (i < size && line[i] == QLatin1Char('{')) {
        out.role = Role::Opener;
        ++i;
        while (i < size && isBlank(line[i]))
            ++i;
    }
    // Any other trailing text, such as a "}" on the same line, makes this no directive line.
    return i == size;
}

bool DirectiveLine::isClosing(std::string_view line)
{
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && SourceLines::isSpace(line[begin]))
        ++begin;
    while (end > begin && SourceLines::isSpace(line[end - 1]))
        --end;
    // Exactly one non-space character, and it must be "}"; an empty or all-space line fails.
    return end == begin + 1 && line[begin] == '}';
}
