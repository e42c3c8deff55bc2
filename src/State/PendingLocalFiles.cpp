#include "State/PendingLocalFiles.h"

namespace {

QList<LocalFileOpenRequest> &queue()
{
    static QList<LocalFileOpenRequest> requests;
    return requests;
}

} // namespace

namespace PendingLocalFiles {

void append(const LocalFileOpenRequest &request)
{
    queue().append(request);
}

QList<LocalFileOpenRequest> all()
{
    return queue();
}

QList<LocalFileOpenRequest> takeAll()
{
    return std::exchange(queue(), {});
}

int removeMatching(const QUrl &url)
{
    return int(queue().removeIf(
        [&url](const LocalFileOpenRequest &request) { return request.url == url; }));
}

} // namespace PendingLocalFiles
