#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// A Markdown file handed to the running application from the desktop: its
// address as given, its whole text read as UTF-8 at that moment (a snapshot
// that nothing refreshes) and the bookmark made for it then.
struct LocalFileOpenRequest
{
    QUrl url;
    QString content;
    QByteArray bookmarkData;
};
