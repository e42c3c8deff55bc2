#pragma once

#include <QString>
#include <QStringList>

// Inline tags in note text: a hash sign after the start of the text or a
// whitespace character, then one or more word characters (letters of every
// script, combining marks, digits, connector punctuation), with "/" between
// the levels of a nested tag: "#project/alpha/notes".
namespace TagExtraction {

// The tag paths of the text, without the hash sign, sorted in StringOrder
// and without duplicates; every parent of a nested tag is included (#a/b/c
// yields a, a/b and a/b/c). Tags inside backtick code fences and inline code
// do not count.
QStringList extractTags(const QString &text);

} // namespace TagExtraction
