#pragma once

#include <QString>

namespace Log {

// Writes one line to standard output, where the program's log lines go, and
// flushes it so that lines from a crashing or killed process are not lost.
// Control characters and line separators in the text (a file name may hold
// a line break or a terminal escape) are written escaped, as \n, \r, \t,
// \xHH or \uHHHH, so that no text can forge a line or drive the terminal.
// Never pass a secret, a key or an address that carries one.
void line(const QString &text);

// The text as line() writes it.
QString escaped(const QString &text);

} // namespace Log
