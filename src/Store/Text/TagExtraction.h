#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Inline tags in note text: a hash sign after the start of the text or a
// whitespace character, then one or more word characters (letters of every
// script, combining marks, digits, connector punctuation), with "/" between
// the levels of a nested tag: "#project/alpha/notes". A tag has at most
// maximumDepth levels; text after the last of them is not part of it.
namespace TagExtraction {

// Every level of a tag brings its own parent path, each stored, linked to
// the note and read back with the note: without a bound a single line such
// as "#a/a/a/…" would cost the square of its length.
inline constexpr int maximumDepth = 32;

// The tag paths of the text, without the hash sign, sorted in StringOrder
// and without duplicates; every parent of a nested tag is included (#a/b/c
// yields a, a/b and a/b/c). Tags inside backtick code fences and inline code
// do not count.
QStringList extractTags(const QString &text);

// The tag of `path` as written in a text ("#" and the path), when that is
// read back as exactly this path; none for a path the grammar cannot hold
// (a level with a space or a hyphen, an empty level, more than
// maximumDepth levels).
std::optional<QString> inlineTag(const QString &path);

} // namespace TagExtraction
