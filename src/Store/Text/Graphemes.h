#pragma once

#include <QString>

// Lengths and cuts of text as the user sees it: in extended grapheme
// clusters, so that an accented letter written with a combining mark, an
// emoji sequence or a surrogate pair is never split or counted twice.
namespace Graphemes {

// Number of grapheme clusters in the text.
qsizetype count(const QString &text);
// The count, or `limit` when there are at least that many: the text after
// them is not read.
qsizetype countUpTo(const QString &text, qsizetype limit);

// The first n grapheme clusters of the text (the whole text when shorter,
// the empty string when n is 0 or less).
QString left(const QString &text, qsizetype n);

// Whether the UTF-16 position lies on a grapheme cluster boundary. The
// start and the end of the text are boundaries.
bool isBoundary(const QString &text, qsizetype position);

} // namespace Graphemes
