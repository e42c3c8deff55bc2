#pragma once

#include <QList>
#include <QString>

class EditorViewModel;

// The controls of the editor's formatting bar, in the order they stand in
// its six groups, and what each does: its command on the active text view,
// or, with no text view, its fallback on the editor model's text.
enum class FormattingControl {
    bold,
    italic,
    strikethrough,
    headings,
    bulletList,
    numberedList,
    taskList,
    blockquote,
    horizontalRule,
    table,
    inlineCode,
    codeBlock,
    link,
    image,
};

namespace FormattingControls {

// The six groups, left to right.
QList<QList<FormattingControl>> groups();
// The symbol name of the control's icon.
QString symbol(FormattingControl control);
// The tooltip in the current interface language.
QString help(FormattingControl control);

// Carries the control out on the model's active text view (which gets the
// keyboard focus first), or falls back to the model when there is none.
// The headings control needs its level (1 to 6); the others ignore it.
void run(EditorViewModel &model, FormattingControl control, int headingLevel = 1);

} // namespace FormattingControls
