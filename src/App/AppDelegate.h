#pragma once

#include "Library/LocalFileOpening.h"
#include "Library/LocalMarkdownFile.h"
#include "State/LocalFileOpenRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class AppNotifications;
class PendingLocalFiles;

// Takes the Markdown files handed to the application from the desktop (the
// command line, or a later launch through SingleInstance): keeps those with
// a Markdown extension, reads each as strict UTF-8 and makes its bookmark
// (both through LocalFileOpening, as the Open dialog does) and hands it to
// the notes list as a LocalFileOpenRequest, both queued in
// PendingLocalFiles and announced by "openLocalFile". A file that cannot be
// read or bookmarked is skipped with a log line, and the user is told
// which and why.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    using BookmarkMaker = LocalFileOpening::BookmarkMaker;

    AppDelegate(AppNotifications &notifications, PendingLocalFiles &pending,
                BookmarkMaker makeBookmark, QObject *parent = nullptr);

    // File URLs of paths given on a command line. A relative path is taken
    // from the current folder, so a request always carries an absolute path
    // that stays right whatever folder the application runs in later.
    static QList<QUrl> fileURLs(const QStringList &paths);

    // Reads and bookmarks the files among the URLs that a program is given
    // (LocalFileOpening::Entry::givenToProgram), in order. Each request is
    // delivered after this returns, in the order of the URLs.
    void openURLs(const QList<QUrl> &urls);
    // Queues the request, announces it and asks for the window to come forward.
    void deliver(const LocalFileOpenRequest &request);

signals:
    // The main window should come to the front (there is one window only).
    void raiseWindowRequested();
    // The Markdown files of one openURLs call that were not opened, each
    // with its reason: the user is told.
    void filesNotOpened(const QList<LocalMarkdownFile::Refusal> &refusals);

private:
    AppNotifications &m_notifications;
    PendingLocalFiles &m_pending;
    BookmarkMaker m_makeBookmark;
};
