#pragma once

#include <QString>

namespace SocketFile {

// Leaves a Unix socket's file at the path (bound, then closed: nothing
// listens on it); false when it could not.
bool make(const QString &path);

} // namespace SocketFile
