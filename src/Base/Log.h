#pragma once

#include <QString>

namespace Log {

// Writes one line to standard output, where the program's log lines go, and
// flushes it so that lines from a crashing or killed process are not lost.
// Never pass a secret, a key or an address that carries one.
void line(const QString &text);

} // namespace Log
