/*
 * Computes Markdown formatting edits as plans, without changing the text. Each function first
 * clamps the selection to the text and looks at the characters around it. It then returns the
 * range to replace, its replacement, and the start and length to select afterwards. The caller
 * applies the plan, and the returned positions refer to the text after that replacement.
 * setHeading and toggleLinePrefix work on the whole line that TextLines::lineRange gives for the
 * selection.
 */
#include "Editor/Text/TextFormatting.h"

#include <algorithm>

namespace TextFormatting {

TextEditPlan wrapSelection(const QString &text, TextRange selection, const QString &prefix,
                           const QString &suffix, const QString &placeholder)
{
    selection = TextLines::clamped(selection, text.size());
    const qsizetype p = prefix.size();
    const qsizetype s = suffix.size();
    // With no selection, the placeholder goes between the markers and is selected: with prefix
    // "**" and the caret at 10, the selection starts at 12 and is the placeholder's length.
    if (selection.length == 0) {
        return {
            selection, prefix + placeholder + suffix, {selection.start + p, placeholder.size()}};
    }

    const QString selected = text.mid(selection.start, selection.length);
    // The length check keeps overlapping markers from counting: with "**" on both sides, a
    // selected "**" or "****" is wrapped, not unwrapped. Empty markers always match here, so the
    // selection comes back unchanged.
    if (selected.startsWith(prefix) && selected.endsWith(suffix) && selected.size() > p + s) {
        const QString inner = selected.mid(p, selected.size() - p - s);
        return {selection, inner, {selection.start, inner.size()}};
    }
    // Example: in "a **b** c" with "b" selected (start 4, length 1), the two characters before and
    // the two after are "**". So the range from 2, length 5, is replaced by "b", and "b" is
    // selected at 2.
    if (selection.start >= p && selection.end() + s <= text.size() &&
        QStringView(text).mid(selection.start - p, p) == prefix &&
        QStringView(text).mid(selection.end(), s) == suffix) {
        return {{selection.start - p, selection.length + p + s},
                selected,
                {selection.start - p, selected.size()}};
    }
    return {selection, prefix + selected + suffix, {selection.start + p, selected.size()}};
}

TextEditPlan insertBlock(const QString &text, TextRange selection, const QString &block)
{
    selection = TextLines::clamped(selection, text.size());
    // A selection at offset 0 or right after a line feed already starts a line; otherwise a line
    // feed goes first, so "ab" with the caret at 2 gets "\n" + block + "\n".
    const bool startsLine =
        selection.start < 1 || text.at(selection.start - 1) == QLatin1Char('\n');
    const QString inserted =
        (startsLine ? QString() : QStringLiteral("\n")) + block + QLatin1Char('\n');
    // The caret lands after the closing line feed, at the selection's start plus the inserted
    // length.
    return {selection, inserted, {selection.start + inserted.size(), 0}};
}

TextEditPlan insertLink(const QString &text, TextRange selection)
{
    selection = TextLines::clamped(selection, text.size());
    static const QString linkText = QStringLiteral("link text");
    if (selection.length == 0) {
        // Offset 1 skips the "[", so "link text" (9 characters) is selected to be typed over.
        return {
            selection, QStringLiteral("[link text](url)"), {selection.start + 1, linkText.size()}};
    }
    const QString selected = text.mid(selection.start, selection.length);
    if (selected.startsWith(QLatin1String("http://")) ||
        selected.startsWith(QLatin1String("https://"))) {
        return {selection,
                QStringLiteral("[link text](") + selected + QLatin1Char(')'),
                {selection.start + 1, linkText.size()}};
    }
    // The "url" placeholder is selected: "[" plus the selection plus "](" puts it at start + size
    // + 3. So "docs" at 10 gives "[docs](url)" with 17 to 20 selected.
    return {selection,
            QLatin1Char('[') + selected + QStringLiteral("](url)"),
            {selection.start + selected.size() + 3, 3}};
}

TextEditPlan setHeading(const QString &text, TextRange selection, int level)
{
    selection = TextLines::clamped(selection, text.size());
    // Levels outside 1 to 6 are clamped, so 0 acts as 1 and 9 as 6. The marker keeps its trailing
    // space, so "## " never matches a "### " line.
    level = std::clamp(level, 1, 6);
    const QString marker = QString(level, QLatin1Char('#')) + QLatin1Char(' ');
    const TextRange line = TextLines::lineRange(text, selection);
    const QString lineText = text.mid(line.start, line.length);

    if (lineText.startsWith(marker)) {
        // Removing the marker moves the caret back by the marker's length, but never before the
        // line's start.
        const qsizetype caret = std::max(line.start, selection.start - marker.size());
        return {line, lineText.mid(marker.size()), {caret, 0}};
    }

    // An existing marker: one to six hash signs and one space or tab. A line
    // break after the hashes is not the marker's, or the next line would be
    // pulled up into the heading.
    qsizetype hashes = 0;
    // The count stops at 7, so seven or more hashes are not a marker: such a line keeps them all
    // and gets the new marker in front.
    while (hashes < lineText.size() && hashes < 7 && lineText.at(hashes) == QLatin1Char('#'))
        ++hashes;
    QString body = lineText;
    if (hashes >= 1 && hashes <= 6 && hashes < lineText.size() &&
        (lineText.at(hashes) == QLatin1Char(' ') || lineText.at(hashes) == QLatin1Char('\t')))
        body = lineText.mid(hashes + 1);
    const QString replacement = marker + body;
    // The caret moves by the change in line length: "### Title" set to level 1 becomes "# Title",
    // two shorter, so a caret at line start + 6 ends at + 4.
    const qsizetype caret =
        std::max(line.start, selection.start + (replacement.size() - lineText.size()));
    return {line, replacement, {caret, 0}};
}

TextEditPlan toggleLinePrefix(const QString &text, TextRange selection, const QString &prefix)
{
    selection = TextLines::clamped(selection, text.size());
    const TextRange line = TextLines::lineRange(text, selection);
    const QString lineText = text.mid(line.start, line.length);
    // An empty prefix never counts as present, and adding it leaves the line unchanged. Example:
    // "- " on "- item" with the caret at line start + 4 gives "item" with the caret at + 2.
    if (!prefix.isEmpty() && lineText.startsWith(prefix)) {
        return {line,
                lineText.mid(prefix.size()),
                {std::max(selection.start - prefix.size(), line.start), 0}};
    }
    return {line, prefix + lineText, {selection.start + prefix.size(), 0}};
}

} // namespace TextFormatting
