#pragma once

#include <QString>

#include <optional>

// The plain text a mail program is handed for a note's e-mail page: what
// plain text can keep of the page's structure stays. Paragraphs, headings
// and blocks are set apart by blank lines; list items keep their bullet
// ("- "), number ("3. ") or task state ("[x] ", "[ ] "), nested ones
// indented; each table row is one line with its cells between " | ";
// quotations are marked with "> "; code keeps its lines and spaces; an
// image is its description in brackets; a link shows its address after
// its text. Object replacement characters never appear. Nothing when the
// page could not be read to its end: a text with part of the note missing
// is never given.
namespace EmailBodyText {

// Quotations and list items nested deeper than this are marked and
// indented as this deep, their items' markers kept: raw HTML can nest
// thousands of levels without a character per level, and a line that
// repeated every level would make the text grow with the square of the
// note.
inline constexpr int maxIndentLevels = 16;

std::optional<QString> fromHtml(const QString &html);

} // namespace EmailBodyText
