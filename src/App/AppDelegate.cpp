#include "App/AppDelegate.h"

#include "Base/AppError.h"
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

const QSet<QString> &AppDelegate::markdownExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("md"), QStringLiteral("markdown"),
                                          QStringLiteral("mdown"), QStringLiteral("mkd")};
    return extensions;
}

bool AppDelegate::isMarkdownFile(const QUrl &url)
{
    // The extension is what follows the last dot of the file name; a name
    // that starts with its only dot (".md") has none.
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    return markdownExtensions().contains(name.mid(dot + 1).toLower());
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
        if (url.isLocalFile() && isMarkdownFile(url))
            markdown.append(url);
    }
    if (markdown.isEmpty())
        return;

    Log::line(QStringLiteral("[AppDelegate] Opening %1 markdown file(s)").arg(markdown.size()));
    QList<LocalMarkdownFile::Refusal> refused;
    for (const QUrl &url : markdown) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        const bool access = info.isFile() && info.isReadable();
        Log::line(
            QStringLiteral("[AppDelegate] Processing: %1, sandboxAccess: %2")
                .arg(url.fileName(), access ? QStringLiteral("true") : QStringLiteral("false")));

        LocalMarkdownFile::Reading reading = LocalMarkdownFile::read(path);
        if (!reading.text) {
            Log::line(QStringLiteral("[AppDelegate] ERROR: Cannot read file: ") + path);
            refused.append(reading.refusal(path));
            continue;
        }
        QByteArray bookmark;
        try {
            bookmark = m_makeBookmark(path);
        } catch (const AppError &error) {
            Log::line(QStringLiteral("[AppDelegate] ERROR: Bookmark creation failed: ") +
                      error.message());
            refused.append(
                {url.fileName(), LocalMarkdownFile::ReadFailure::unreadable, error.message()});
            continue;
        }
        Log::line(QStringLiteral("[AppDelegate] Bookmark created: %1 bytes").arg(bookmark.size()));

        LocalFileOpenRequest request{url, std::move(*reading.text), bookmark};
        // Delivered once this call has returned, in the order of the files.
        QMetaObject::invokeMethod(
            this, [this, request] { deliver(request); }, Qt::QueuedConnection);
    }
    if (!refused.isEmpty())
        emit filesNotOpened(refused);
}

void AppDelegate::deliver(const LocalFileOpenRequest &request)
{
    m_pending.append(request);
    emit m_notifications.openLocalFile(request);
    emit raiseWindowRequested();
}
