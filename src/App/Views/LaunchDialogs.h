#pragma once

#include "App/LaunchPrompts.h"

#include <QPointer>

#include <functional>

class QProgressDialog;

// The windows of a launch that waits for a running instance: a notice with
// a way to stop waiting, and the alert when the instance never answers;
// and the alerts about a store lock file that cannot be used. Alerts are
// also printed to the terminal the program may have been started from.
// The alerts about the settings file and the store's log left by an
// earlier run follow once the store is open.
class LaunchDialogs : public LaunchPrompts
{
public:
    LaunchDialogs() = default;
    ~LaunchDialogs() override;
    LaunchDialogs(const LaunchDialogs &) = delete;
    LaunchDialogs &operator=(const LaunchDialogs &) = delete;

    // Called when the user stops waiting in the notice.
    void setStopWaiting(std::function<void()> stopWaiting) { m_stopWaiting = std::move(stopWaiting); }

    void showWaiting() override;
    void hideWaiting() override;
    void showNotAnswering(HandedOver handedOver) override;
    void showUnguarded(const QString &lockPath, const QString &reason) override;
    // The store is open without its lock file (lockPath, unusable for
    // `reason`): the program runs on, its socket keeping later launches out.
    static void showRunningWithoutLock(const QString &lockPath, const QString &reason);
    // The settings file (settingsPath) is not a regular file: the program
    // runs with the default settings and stores none of its changes.
    static void showSettingsNotStored(const QString &settingsPath);
    // The store's log from an earlier run was written for another file than
    // the one now in the store's place, and was set aside as logPath.
    static void showLogSetAside(const QString &logPath);

private:
    std::function<void()> m_stopWaiting;
    QPointer<QProgressDialog> m_notice;
};
