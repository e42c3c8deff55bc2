#pragma once

#include "Editor/Text/TextEditPlan.h"

#include <QChar>
#include <QString>

#include <optional>

// What the Markdown editor's own keys do to the text: typed brackets and
// quotes come in pairs or wrap the selection, Tab and Shift-Tab indent and
// outdent the line, Backspace removes an empty pair at once, and Return
// continues or ends bullet, task and numbered lists and block quotes. Each
// rule looks at the text and the selection and answers the edit to make, or
// nothing when the key keeps its ordinary meaning.
namespace EditingKeys {

// The partner of an opening bracket ("(", "[", "{") or of a quote character
// (the double quote, the single quote, the backtick, each its own partner);
// nothing for any other character.
std::optional<QChar> closingBracket(QChar opening);
std::optional<QChar> matchingQuote(QChar quote);

// A typed text: only a single bracket or quote character has a rule. An
// opening bracket or a quote opens a pair, or wraps the selection; a closing
// bracket or a quote typed in front of the same character steps over it; a
// quote right after a letter or digit is typed alone (an apostrophe).
std::optional<TextEditPlan> typeText(const QString &text, TextRange selection,
                                     const QString &typed);
// Tab: four spaces at the start of the selection's (first) line.
TextEditPlan indent(const QString &text, TextRange selection);
// Shift-Tab: up to four spaces off the start of the line; nothing when the
// line starts with none.
std::optional<TextEditPlan> outdent(const QString &text, TextRange selection);
// Backspace between a bracket or quote and its partner removes both.
std::optional<TextEditPlan> backspace(const QString &text, TextRange selection);
// Return. Always an edit: where no list rule applies, a plain line feed in
// place of the selection.
TextEditPlan newline(const QString &text, TextRange selection);

// The run of spaces and tabs at the start of a line.
QString leadingWhitespace(const QString &line);

} // namespace EditingKeys
