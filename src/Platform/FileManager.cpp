#include "Platform/FileManager.h"

#include "Platform/LauncherProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>

namespace {

// Opens the folder holding the file: xdg-open tells by its exit code
// whether something opened it; where it is missing, Qt's own opener tries
// whatever the desktop has.
void openFolder(const QString &path, const FileManager::Launcher &launcher,
                const FileManager::UrlOpener &openUrl, const FileManager::Done &done)
{
    const QString folder = QFileInfo(path).absolutePath();
    const auto tell = [done](FileManager::Outcome outcome) {
        if (done)
            done(outcome);
    };
    const auto openWithQt = [folder, openUrl, tell] {
        const bool opened = openUrl && openUrl(QUrl::fromLocalFile(folder));
        tell(opened ? FileManager::Outcome::folderOpened : FileManager::Outcome::failed);
    };
    if (!launcher) {
        openWithQt();
        return;
    }
    // An absolute path, which the opener can never read as an option.
    launcher(QStringLiteral("xdg-open"), {folder}, [openWithQt, tell](int exitCode) {
        if (exitCode == 0)
            tell(FileManager::Outcome::folderOpened);
        else if (exitCode == LauncherProcess::notFound)
            openWithQt();
        else
            tell(FileManager::Outcome::failed);
    });
}

} // namespace

FileManager::FileManager()
    : FileManager(showItemsOnSessionBus, LauncherProcess::runForExitCode,
                  [](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

FileManager::FileManager(ShowItems showItems, Launcher launcher, UrlOpener openUrl)
    : m_showItems(std::move(showItems))
    , m_launcher(std::move(launcher))
    , m_openUrl(std::move(openUrl))
{
}

void FileManager::reveal(const QString &path, Done done) const
{
    const auto openTheFolder = [path, launcher = m_launcher, openUrl = m_openUrl, done] {
        openFolder(path, launcher, openUrl, done);
    };
    if (path.isEmpty() || !m_showItems) {
        // Still from the event loop, as every other answer.
        QTimer::singleShot(0, [path, openTheFolder, done] {
            if (!path.isEmpty())
                openTheFolder();
            else if (done)
                done(Outcome::failed);
        });
        return;
    }
    m_showItems(QUrl::fromLocalFile(path), [openTheFolder, done](bool shown) {
        if (!shown)
            openTheFolder();
        else if (done)
            done(Outcome::shown);
    });
}

void FileManager::showItemsOnSessionBus(const QUrl &file, std::function<void(bool shown)> answered)
{
    const auto answer = [answered = std::move(answered)](bool shown) {
        if (answered)
            answered(shown);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTimer::singleShot(0, [answer] { answer(false); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    // The answer comes through the event loop: a file manager slow to
    // start, or one that never answers, holds nothing up meanwhile.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answer](QDBusPendingCallWatcher *call) {
                         call->deleteLater();
                         answer(!call->isError());
                     });
}
