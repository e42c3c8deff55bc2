#pragma once

#include "Base/NewestRequestThread.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <memory>

// Waits until everything asked of a running thread so far has run there,
// then takes on this thread the answers it sent. False when that took
// longer than the timeout. Not for a stopped thread, which runs nothing.
template <typename Runner>
bool settle(NewestRequestThread<Runner> &thread, int timeoutMilliseconds = 20000)
{
    // Shared: a job that runs after a timeout still finds its semaphore.
    const auto done = std::make_shared<QSemaphore>();
    thread.post([done](Runner &) { done->release(); });
    if (!done->tryAcquire(1, timeoutMilliseconds))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}
