/*
 * Computes per-character styling for one line of Markdown source, along with the state carried to
 * the next line: whether it starts inside a code fence and inside a block quote. highlightLine
 * applies its patterns in a fixed order, and each later rule overwrites the fields that earlier
 * ones set. It then merges neighbouring equal styles into runs. nextState yields the same state
 * without any styling, so a caller can advance through lines cheaply. LineState packs into an int
 * so it can be stored per line, and fenceFollows decides whether an unclosed fence's tail is drawn
 * as code.
 */
#include "Editor/Highlighting/MarkdownHighlightRules.h"

#include <QRegularExpression>

#include <vector>

namespace MarkdownHighlightRules {

namespace {

// Three backticks open or close a fence anywhere on a line, and the scan skips past all three, so
// "````" holds one fence followed by a lone backtick.
const QString fence = QStringLiteral("```");

// \s and \w as ICU reads them (Unicode whitespace and word characters).
constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression &headingPattern()
{
    // A line of one to six hashes and nothing else is an (empty) heading
    // too; the break after it never pulls the next line in.
    static const QRegularExpression pattern(QStringLiteral("^#{1,6}(?:\\s|$)"), unicode);
    return pattern;
}

const QRegularExpression &boldPattern()
{
    // The lazy captures make "**a** and **b**" two matches rather than one match spanning both.
    static const QRegularExpression pattern(QStringLiteral("\\*\\*(.+?)\\*\\*|__(.+?)__"));
    return pattern;
}

const QRegularExpression &italicPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<!\\*)\\*(?!\\*)(.+?)(?<!\\*)\\*(?!\\*)|(?<!_)_(?!_)(.+?)(?<!_)_(?!_)"));
    return pattern;
}

const QRegularExpression &inlineCodePattern()
{
    // The span must be non-empty and hold no backtick, so "``" matches nothing.
    static const QRegularExpression pattern(QStringLiteral("`([^`\\n]+?)`"));
    return pattern;
}

const QRegularExpression &linkPattern()
{
    static const QRegularExpression pattern(QStringLiteral("!?\\[([^\\]]*)\\]\\(([^\\)]+)\\)"));
    return pattern;
}

const QRegularExpression &taskPattern()
{
    // Only "- [ ]" and "- [x]" at the start of the line match; an uppercase X or a "*" bullet does
    // not.
    static const QRegularExpression pattern(QStringLiteral("^- \\[[ x]\\]"));
    return pattern;
}

const QRegularExpression &tagPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?:^|\\s)(#[\\w]+(?:/[\\w]+)*)"),
                                            unicode);
    return pattern;
}

template <typename Apply>
void forEachMatch(const QRegularExpression &pattern, QStringView line, Apply apply)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength(0) > 0)
            apply(match.capturedStart(0), match.capturedLength(0));
    }
}

bool isBlank(QStringView line)
{
    for (const QChar c : line) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

bool continuesQuote(QStringView line, bool insideQuote)
{
    return line.startsWith(QLatin1Char('>')) || (insideQuote && !isBlank(line));
}

// The code ranges of the line from its fences, and the state after it.
// Fences pair up from the start of the note, left to right, whatever stands
// around them.
bool scanFences(QStringView line, bool insideFence, bool fenceFollows,
                std::vector<std::pair<qsizetype, qsizetype>> *codeRanges)
{
    // A line that starts inside a fence counts as opened at column 0. Example: "x```y" after an
    // open fence gives the range (0, 4) and ends outside the fence.
    qsizetype open = insideFence ? 0 : -1;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = line.indexOf(fence, from);
        if (at < 0)
            break;
        if (open < 0) {
            open = at;
        } else {
            if (codeRanges)
                codeRanges->emplace_back(open, at + 3 - open);
            open = -1;
        }
        from = at + 3;
    }
    // An unclosed fence's tail is styled as code only when fenceFollows is set; the returned state
    // reports the fence as open either way.
    if (open >= 0 && fenceFollows && codeRanges)
        codeRanges->emplace_back(open, line.size() - open);
    return open >= 0;
}

} // namespace

LineState LineState::fromInt(int value)
{
    // Negative values give the default state. Otherwise bit 0 is insideFence and bit 1 is
    // insideQuote, so 3 means both.
    if (value < 0)
        return {};
    return {(value & 1) != 0, (value & 2) != 0};
}

bool containsFence(QStringView line)
{
    return line.contains(fence);
}

LineState nextState(QStringView line, LineState previous)
{
    // fenceFollows only adds ranges, so this state equals highlightLine's result.next for the same
    // line.
    return {scanFences(line, previous.insideFence, false, nullptr),
            continuesQuote(line, previous.insideQuote)};
}

LineResult highlightLine(QStringView line, LineState previous, bool fenceFollows)
{
    const qsizetype n = line.size();
    // There is one style per UTF-16 code unit, and both setters overwrite, so the later rule wins.
    std::vector<CharStyle> styles(static_cast<size_t>(n));
    auto setFont = [&](qsizetype start, qsizetype length, Font font) {
        for (qsizetype i = start; i < start + length; ++i)
            styles[size_t(i)].font = font;
    };
    auto setColor = [&](qsizetype start, qsizetype length, Color color) {
        for (qsizetype i = start; i < start + length; ++i)
            styles[size_t(i)].color = color;
    };

    if (headingPattern().match(line).hasMatch()) {
        setColor(0, n, Color::heading);
        setFont(0, n, Font::heading);
    }
    forEachMatch(boldPattern(), line, [&](qsizetype s, qsizetype l) { setFont(s, l, Font::bold); });
    forEachMatch(italicPattern(), line,
                 [&](qsizetype s, qsizetype l) { setFont(s, l, Font::italic); });
    forEachMatch(inlineCodePattern(), line, [&](qsizetype s, qsizetype l) {
        setFont(s, l, Font::code);
        setColor(s, l, Color::codeForeground);
        for (qsizetype i = s; i < s + l; ++i)
            styles[size_t(i)].codeBackground = true;
    });

    std::vector<std::pair<qsizetype, qsizetype>> codeRanges;
    // Fenced ranges overwrite bold, italic, heading and inline-code styling with the code font and
    // the plain text colour. Links, quotes, tasks and tags applied afterwards still recolour them.
    const bool insideFence = scanFences(line, previous.insideFence, fenceFollows, &codeRanges);
    for (const auto &[s, l] : codeRanges) {
        setFont(s, l, Font::code);
        setColor(s, l, Color::text);
        for (qsizetype i = s; i < s + l; ++i)
            styles[size_t(i)].codeBackground = true;
    }

    forEachMatch(linkPattern(), line, [&](qsizetype s, qsizetype l) {
        setColor(s, l, Color::link);
        for (qsizetype i = s; i < s + l; ++i)
            styles[size_t(i)].underline = true;
    });

    // The quote colour covers the whole line and keeps the fonts, underline and code background
    // already set.
    const bool insideQuote = continuesQuote(line, previous.insideQuote);
    if (insideQuote)
        setColor(0, n, Color::blockquote);

    if (taskPattern().match(line).hasMatch())
        setColor(0, n, Color::accent);
    forEachMatch(tagPattern(), line,
                 [&](qsizetype s, qsizetype l) { setColor(s, l, Color::accent); });

    LineResult result;
    result.next = {insideFence, insideQuote};
    // Merges equal neighbours into runs: styles A A B give (0, 2, A) and (2, 1, B), and an empty
    // line gives no runs.
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i + 1;
        while (j < n && styles[size_t(j)] == styles[size_t(i)])
            ++j;
        result.runs.append({i, j - i, styles[size_t(i)]});
        i = j;
    }
    return result;
}

} // namespace MarkdownHighlightRules
