#pragma once

#include "State/LocalFileOpenRequest.h"

#include <QList>

// Files handed over from the desktop that the notes list has not opened yet.
// A request is queued here as well as announced by "openLocalFile", because
// the announcement is lost while no notes list listens (at launch, before
// the main window is up). The notes list takes the queue when it is first
// shown and removes a request by URL when the announcement reaches it.
// Process-wide; main thread only.
namespace PendingLocalFiles {

void append(const LocalFileOpenRequest &request);
// The queued requests in the order they were made.
QList<LocalFileOpenRequest> all();
// Empties the queue and returns what it held, in order.
QList<LocalFileOpenRequest> takeAll();
// Removes every request whose URL equals url; returns how many.
int removeMatching(const QUrl &url);

} // namespace PendingLocalFiles
