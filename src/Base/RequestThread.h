#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// A thread of its own that answers only the newest request. Each request
// gets a number, the newest one asked so far; a request still queued when
// a newer one is asked is skipped, one under way can see that it went
// stale and give up, and an answer is taken on the owner's thread only
// while its request is still the newest. Jobs that are no requests run in
// turn between them.
//
// Shutdown happens in one place, stop() (also the destructor's first
// step): requests under way go stale, the owner's thread waits for the
// thread to end, and nothing is delivered afterwards, neither answers
// already on their way nor answers of requests or jobs asked later, which
// never run. The owner lives on the thread that made it and calls every
// member there; the work runs on the thread.
class RequestThread : public QObject
{
    Q_OBJECT
public:
    class Turn;
    using Work = std::function<void(const Turn &)>;
    using Job = std::function<void()>;
    using Delivery = std::function<void()>;

    // Starts the thread; `atEnd` runs on it once it stops (for what its
    // work used there).
    explicit RequestThread(const QString &name, Job atEnd = {}, QObject *parent = nullptr);
    ~RequestThread() override;

    // Queues the request and returns its number, which any later request's
    // is above; 0 after stop(), when nothing runs.
    quint64 ask(Work work);
    // Queues a job; dropped after stop().
    void post(Job job);
    // The newest request's number; once its answers are dropped, a number
    // no request has.
    quint64 newest() const { return m_newest; }
    // Whether the newest request is still to be answered: not once its
    // last answer is taken, its answers dropped, or the thread stopped.
    bool isAwaiting() const { return m_awaited != 0; }
    // No answer to a request asked so far is taken; one under way is stale.
    void dropAnswers();
    // Ends the thread and waits for it; idempotent.
    void stop();

private:
    struct Shared
    {
        std::atomic<quint64> newest = 0;
    };

    void deliver(quint64 ticket, bool last, const Delivery &delivery);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QThread m_thread;
    // Lives on the thread: what requests and jobs are queued to.
    QObject *m_context = nullptr;
    quint64 m_newest = 0;
    quint64 m_awaited = 0;
    bool m_stopped = false;
};

// One request as its work sees it on the thread.
class RequestThread::Turn
{
public:
    quint64 ticket() const { return m_ticket; }
    // A newer request was asked, its answers were dropped, or the thread
    // is stopping: whatever this request still answers is dropped.
    bool isStale() const { return m_ticket < m_shared->newest.load(); }
    // Sends part of the answer: `delivery` runs on the owner's thread if
    // the request is still awaited then; the request stays awaited.
    void send(Delivery delivery) const;
    // Sends the last answer: as send(), and the request is answered.
    void answer(Delivery delivery) const;

private:
    friend class RequestThread;
    Turn(RequestThread *owner, quint64 ticket, std::shared_ptr<Shared> shared)
        : m_owner(owner)
        , m_ticket(ticket)
        , m_shared(std::move(shared))
    {
    }
    void post(bool last, Delivery delivery) const;

    RequestThread *m_owner;
    quint64 m_ticket;
    std::shared_ptr<Shared> m_shared;
};
