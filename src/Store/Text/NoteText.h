#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Values derived from a note's Markdown text. Lengths count grapheme
// clusters (characters as the user sees them), never UTF-16 units.
namespace NoteText {

// The note's title: the first line that is not blank after trimming spaces
// and tabs. A level-one heading marker ("# ") is removed and the rest kept
// whole; any other line is cut to 100 characters. "Untitled" when every line
// is blank.
QString extractTitle(const QString &text);

// Number of words by ICU's word break rules (scripts written without
// spaces are segmented by dictionary); punctuation and Markdown markers do
// not count.
int wordCount(const QString &text);

// A one-line excerpt: Markdown marker characters removed, non-blank lines
// trimmed and joined with one space, cut to maxLength characters followed
// by "..." when longer. A negative maxLength is treated as 0.
// Reads only as much of a long text as the excerpt needs.
QString plainPreview(const QString &text, int maxLength);

// The same excerpt from the beginning of a text (all of it when whole), or
// none when more of the text is needed to decide it.
std::optional<QString> plainPreviewOfBeginning(QStringView beginning, bool whole, int maxLength);

} // namespace NoteText
