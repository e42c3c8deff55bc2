#pragma once

#include "State/LocalFileOpenRequest.h"

#include <QList>
#include <QUrl>

// Files handed over from the desktop that the notes list has not opened yet.
// A request is queued here as well as announced by "openLocalFile", because
// the announcement is lost while no notes list listens (at launch, before
// the main window is up). AppDelegate queues; the notes list takes the queue
// when it first loads and removes a request by URL when the announcement
// reaches it. One queue is made in main and handed to both; main thread only.
class PendingLocalFiles
{
public:
    void append(const LocalFileOpenRequest &request);
    // Empties the queue and returns what it held, in the order queued.
    QList<LocalFileOpenRequest> takeAll();
    // Removes every request whose URL equals url; returns how many.
    int removeMatching(const QUrl &url);

private:
    QList<LocalFileOpenRequest> m_requests;
};
