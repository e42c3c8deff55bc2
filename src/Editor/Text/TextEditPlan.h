#pragma once

#include <QString>

#include <optional>

// A range of the editor's text in UTF-16 units, as QString counts them.
struct TextRange
{
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    friend bool operator==(const TextRange &, const TextRange &) = default;
};

// One change an editing rule makes: replace `replaced` of the text as it is
// now with `replacement`, then select `selection` (positions in the new
// text), or, when it keeps the selection, leave it where the change moves
// it. A
// plan that replaces nothing with nothing only moves the selection. The
// editor applies a plan as one undoable step.
struct TextEditPlan
{
    TextRange replaced;
    QString replacement;
    TextRange selection;
    bool keepsSelection = false;

    // The text after the plan.
    QString appliedTo(const QString &text) const;

    friend bool operator==(const TextEditPlan &, const TextEditPlan &) = default;
};

namespace TextLines {

// The whole line or lines that hold `range`, with the line feed that ends
// the last of them when there is one. A range ending right after a line feed
// does not reach into the next line; an empty range at the start of a line
// is that line.
TextRange lineRange(const QString &text, TextRange range);

// The range clamped to the text: a start beyond the end moves to the end and
// a length reaching past it is cut there.
TextRange clamped(TextRange range, qsizetype textLength);

} // namespace TextLines
