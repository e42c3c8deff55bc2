#pragma once

#include "App/LaunchPrompts.h"

#include <QPointer>

#include <functional>

class QProgressDialog;

// The windows of a launch that waits for a running instance: a notice with
// a way to stop waiting, and the alert when the instance never answers
// (also printed to the terminal the program may have been started from).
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
    void showNotAnswering() override;

private:
    std::function<void()> m_stopWaiting;
    QPointer<QProgressDialog> m_notice;
};
