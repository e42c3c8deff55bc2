/*
 * Keeps queued requests in one list: append adds at the end, takeAll swaps it out whole,
 * removeMatching drops by URL.
 */
#include "State/PendingLocalFiles.h"

#include <utility>

void PendingLocalFiles::append(const LocalFileOpenRequest &request)
{
    m_requests.append(request);
}

QList<LocalFileOpenRequest> PendingLocalFiles::takeAll()
{
    return std::exchange(m_requests, {});
}

int PendingLocalFiles::removeMatching(const QUrl &url)
{
    return int(m_requests.removeIf(
        [&url](const LocalFileOpenRequest &request) { return request.url == url; }));
}
