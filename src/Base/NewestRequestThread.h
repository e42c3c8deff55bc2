#pragma once

#include "Base/RequestThread.h"

#include <QString>

#include <functional>
#include <memory>

// A RequestThread whose work runs with one runner: an object that lives on
// the thread from the first request on, holds what the work uses there (a
// connection of its own, caches), and is destroyed there once the thread
// has stopped, never while work of it may run. The owner's thread only
// ever reaches it through ask() and post().
template <typename Runner>
class NewestRequestThread
{
public:
    using Turn = RequestThread::Turn;

    NewestRequestThread(const QString &name, std::unique_ptr<Runner> runner)
        : m_runner(runner.get())
        , m_thread(name, [runner = std::shared_ptr<Runner>(std::move(runner))]() mutable {
            runner.reset();
        })
    {
    }
    ~NewestRequestThread() { m_thread.stop(); }

    NewestRequestThread(const NewestRequestThread &) = delete;
    NewestRequestThread &operator=(const NewestRequestThread &) = delete;

    // As RequestThread::ask(), with the runner.
    quint64 ask(std::function<void(Runner &, const Turn &)> work)
    {
        return m_thread.ask([runner = m_runner, work = std::move(work)](const Turn &turn) {
            work(*runner, turn);
        });
    }
    // As RequestThread::post(), with the runner.
    void post(std::function<void(Runner &)> job)
    {
        m_thread.post([runner = m_runner, job = std::move(job)] { job(*runner); });
    }

    quint64 newest() const { return m_thread.newest(); }
    bool isAwaiting() const { return m_thread.isAwaiting(); }
    void dropAnswers() { m_thread.dropAnswers(); }
    void stop() { m_thread.stop(); }

private:
    // Owned by the thread's end, which destroys it.
    Runner *m_runner;
    RequestThread m_thread;
};
