#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Shows a file in the desktop's file manager without waiting on the
// window's thread: first through the file manager's D-Bus service, with
// the file selected; where no file manager answers, by opening the folder
// that holds the file with the desktop's opener (xdg-open, else Qt's own).
// Never through a shell.
class FileManager
{
public:
    enum class Outcome {
        // A file manager shows the file selected.
        shown,
        // No file manager answered; the desktop's opener opened the folder.
        folderOpened,
        // Nothing could show the file nor open its folder.
        failed,
    };
    // What the caller hears once it is known, from the event loop.
    using Done = std::function<void(Outcome outcome)>;
    // Asks a file manager to show the file at a file address; answers
    // once, later, whether one took it.
    using ShowItems =
        std::function<void(const QUrl &file, std::function<void(bool shown)> answered)>;
    // Starts a program with arguments and calls ended once with its exit
    // code, or LauncherProcess::notFound or ::crashed.
    using Launcher = std::function<void(const QString &program, const QStringList &arguments,
                                        std::function<void(int exitCode)> ended)>;
    // Opens an address with the desktop's own means; false when it could
    // not even try.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    // How long a file manager may take to answer before the folder is
    // opened instead (it may first have to start).
    static constexpr int answerMilliseconds = 5000;

    // The session bus, xdg-open through LauncherProcess, and
    // QDesktopServices where xdg-open is missing.
    FileManager();
    FileManager(ShowItems showItems, Launcher launcher, UrlOpener openUrl);

    // Shows the file at the absolute `path`. Returns at once; `done` is
    // called later, once.
    void reveal(const QString &path, Done done) const;

    // org.freedesktop.FileManager1.ShowItems on the session bus, its answer
    // awaited through the event loop for answerMilliseconds at most; not
    // shown when there is no session bus.
    static void showItemsOnSessionBus(const QUrl &file, std::function<void(bool shown)> answered);

private:
    ShowItems m_showItems;
    Launcher m_launcher;
    UrlOpener m_openUrl;
};
