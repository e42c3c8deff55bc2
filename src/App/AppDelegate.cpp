/*
 * Turns paths given by the desktop into absolute file URLs and opens the Markdown ones among them.
 * Each accepted file is read and bookmarked through LocalFileOpening, and the resulting request is
 * queued to run after openURLs returns. deliver then stores the request in PendingLocalFiles,
 * announces it on AppNotifications and asks for the window to come forward. Refusals are gathered
 * over one call and reported together through filesNotOpened.
 */
#include "App/AppDelegate.h"

#include "Base/Log.h"
#include "State/AppNotifications.h"
#include "State/PendingLocalFiles.h"

#include <QDir>
#include <QFileInfo>

AppDelegate::AppDelegate(AppNotifications &notifications, PendingLocalFiles &pending,
                         BookmarkMaker makeBookmark, QObject *parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_pending(pending)
    , m_makeBookmark(std::move(makeBookmark))
{
}

QList<QUrl> AppDelegate::fileURLs(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            urls.append(QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
    }
    return urls;
}

void AppDelegate::openURLs(const QList<QUrl> &urls)
{
    QList<QUrl> markdown;
    for (const QUrl &url : urls) {
        // Non-local URLs and files LocalFileOpening does not accept are dropped without a refusal,
        // so the user is told nothing about them.
        if (url.isLocalFile() &&
            LocalFileOpening::accepts(LocalFileOpening::Entry::givenToProgram, url.toLocalFile()))
            markdown.append(url);
    }
    if (markdown.isEmpty())
        return;

    Log::line(QStringLiteral("[AppDelegate] Opening %1 markdown file(s)").arg(markdown.size()));
    QList<LocalMarkdownFile::Refusal> refused;
    for (const QUrl &url : markdown) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // Used only for the log line; LocalFileOpening::open decides whether the file can be
        // opened.
        const bool access = info.isFile() && info.isReadable();
        Log::line(
            QStringLiteral("[AppDelegate] Processing: %1, sandboxAccess: %2")
                .arg(url.fileName(), access ? QStringLiteral("true") : QStringLiteral("false")));

        LocalFileOpening::Opening opening = LocalFileOpening::open(path, m_makeBookmark);
        // A missing request means the file failed; bookmarkFailed tells the log whether the
        // bookmark or the read was at fault.
        if (!opening.request) {
            Log::line(opening.bookmarkFailed
                          ? QStringLiteral("[AppDelegate] ERROR: Bookmark creation failed: ") +
                              opening.refusal.detail
                          : QStringLiteral("[AppDelegate] ERROR: Cannot read file: ") + path);
            refused.append(opening.refusal);
            continue;
        }
        Log::line(QStringLiteral("[AppDelegate] Bookmark created: %1 bytes")
                      .arg(opening.request->bookmarkData.size()));

        // Delivered once this call has returned, in the order of the files.
        QMetaObject::invokeMethod(
            this, [this, request = std::move(*opening.request)] { deliver(request); },
            Qt::QueuedConnection);
    }
    // One signal for all refusals of this call, sent after every file was tried.
    if (!refused.isEmpty())
        emit filesNotOpened(refused);
}

void AppDelegate::deliver(const LocalFileOpenRequest &request)
{
    // Stored before the announcement, so the request is already in PendingLocalFiles when
    // openLocalFile is emitted.
    m_pending.append(request);
    emit m_notifications.openLocalFile(request);
    emit raiseWindowRequested();
}
