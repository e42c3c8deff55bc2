#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// How the Markdown source editor colours one line. The passes lay their
// attributes over the line in a fixed order (a later pass overrides an
// earlier one only for the attribute it sets): the whole line in the base
// font and text colour, headings, bold, italic, inline code, fenced code,
// links and images, block quotes, task items, tags. A line depends on the
// lines before it only through LineState, and on the lines after it only
// through whether a code fence ("```") still follows: an opening fence that
// nothing closes colours nothing.
namespace MarkdownHighlightRules {

enum class Font { base, heading, bold, italic, code };
enum class Color { text, heading, link, codeForeground, blockquote, accent };

struct CharStyle
{
    Font font = Font::base;
    Color color = Color::text;
    bool codeBackground = false;
    bool underline = false;

    friend bool operator==(const CharStyle &, const CharStyle &) = default;
};

// A run of characters of the line with one style; runs cover the line
// without gaps.
struct StyleRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    CharStyle style;

    friend bool operator==(const StyleRun &, const StyleRun &) = default;
};

// What a line hands on to the next.
struct LineState
{
    // An opened "```" has not been closed yet.
    bool insideFence = false;
    // The line belongs to a block quote, so a following non-blank line
    // continues it.
    bool insideQuote = false;

    friend bool operator==(const LineState &, const LineState &) = default;

    // Packed into a block state (never -1, QSyntaxHighlighter's "unset").
    int toInt() const { return (insideFence ? 1 : 0) | (insideQuote ? 2 : 0); }
    static LineState fromInt(int value);
};

struct LineResult
{
    QList<StyleRun> runs;
    LineState next;
};

// The state after the line, without colouring it: cheap, for carrying the
// state over lines that are coloured later.
LineState nextState(QStringView line, LineState previous);

// The line coloured. `fenceFollows` tells whether a later line holds "```".
LineResult highlightLine(QStringView line, LineState previous, bool fenceFollows);

// Whether the line holds "```" anywhere.
bool containsFence(QStringView line);

} // namespace MarkdownHighlightRules
