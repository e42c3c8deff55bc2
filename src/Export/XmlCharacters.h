#pragma once

#include <QString>

// The characters an XML document may hold. Text that came from a note can
// carry control characters, the two non-characters U+FFFE and U+FFFF and
// surrogates without their partner; written into a book's files any of
// them makes the file not well-formed, and readers then refuse the book.
namespace XmlCharacters {

// The text with C0 control characters other than tab, line feed and
// carriage return left out, and U+FFFE, U+FFFF and unpaired surrogates
// replaced by U+FFFD. Text that needs no change comes back as it is.
QString allowedOnly(const QString &text);

// The same replacements, but control characters stay. For markup before it
// is parsed: leaving a character out there can join what was apart into a
// tag, a comment or a character reference, so controls are taken out of
// the parsed text and attribute values instead.
QString withoutNonCharacters(const QString &text);

} // namespace XmlCharacters
