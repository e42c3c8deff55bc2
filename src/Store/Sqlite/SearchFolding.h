#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// The text form in which search compares: ICU full case folding, then
// canonical decomposition with every non-spacing mark removed, so "ZAŻÓŁĆ",
// "zażółć" and "zazołc" all read "zazołc" (ł has no decomposition and stays).
// Matching a folded query inside folded text is a literal substring test:
// no character of the query is a wildcard.
namespace SearchFolding {

QString fold(const QString &text);
// The same on UTF-8 bytes (invalid sequences become U+FFFD).
QByteArray foldUtf8(const char *text, int size);

// Registers fold() as the SQL function qf_fold(text), and qf_contains(text,
// part), true when part occurs in text byte for byte (for valid UTF-8 the
// same as character for character; an empty part is in every text), on a
// connection. Returns SQLite's result code.
int registerFunctions(sqlite3 *db);

} // namespace SearchFolding
