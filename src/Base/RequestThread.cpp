/*
 * Implements the newest-request thread with ticket numbers. The owner's thread counts requests in
 * m_newest and publishes the newest ticket in the shared atomic; work on the thread compares its
 * own ticket with it through Turn to see whether it went stale. Answers come back as queued calls
 * to deliver(), which takes only those for the awaited ticket. stop() makes every ticket stale,
 * ends the thread and discards queued deliveries.
 */
#include "Base/RequestThread.h"

#include <QCoreApplication>

#include <limits>

RequestThread::RequestThread(const QString &name, Job atEnd, QObject *parent)
    : QObject(parent)
{
    // Made without a parent so that it can be moved to the thread; the finished handler deletes it
    // there.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // Run on the thread as it ends; the context goes with it, and with the
    // context whatever was still queued, unrun.
    connect(
        &m_thread, &QThread::finished, m_context,
        [context = m_context, atEnd = std::move(atEnd)] {
            if (atEnd)
                atEnd();
            context->deleteLater();
        },
        Qt::DirectConnection);
    m_thread.setObjectName(name);
    m_thread.start();
}

RequestThread::~RequestThread()
{
    stop();
}

quint64 RequestThread::ask(Work work)
{
    if (m_stopped)
        return 0;
    // Tickets start at 1, which leaves 0 for "stopped" in ask() and for "nothing awaited" in
    // m_awaited.
    const quint64 ticket = ++m_newest;
    m_shared->newest.store(ticket);
    m_awaited = ticket;
    QMetaObject::invokeMethod(m_context, [this, ticket, shared = m_shared,
                                          work = std::move(work)] {
        // A newer request is already waiting: this answer would be dropped.
        const Turn turn(this, ticket, shared);
        // For example, ticket 3 still queued when ticket 4 is asked sees newest 4, and 3 < 4 skips
        // its work.
        if (!turn.isStale())
            work(turn);
    });
    return ticket;
}

void RequestThread::post(Job job)
{
    if (m_stopped)
        return;
    QMetaObject::invokeMethod(m_context, std::move(job));
}

void RequestThread::dropAnswers()
{
    if (m_stopped)
        return;
    // The number is raised with no request behind it, so every ticket given so far falls below it
    // and turns stale.
    m_shared->newest.store(++m_newest);
    m_awaited = 0;
}

void RequestThread::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_awaited = 0;
    // The maximum makes every ticket stale, even for work now running on the thread.
    m_shared->newest.store(std::numeric_limits<quint64>::max());
    m_thread.quit();
    // Returns only after the finished handler has run atEnd on the thread.
    m_thread.wait();
    // Answers already on their way are dropped with the rest.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void RequestThread::deliver(quint64 ticket, bool last, const Delivery &delivery)
{
    // Deliveries for an older ticket, or after the last answer was taken, are dropped here on the
    // owner's thread.
    if (m_stopped || ticket != m_awaited)
        return;
    if (last)
        m_awaited = 0;
    delivery();
}

void RequestThread::Turn::send(Delivery delivery) const
{
    post(false, std::move(delivery));
}

void RequestThread::Turn::answer(Delivery delivery) const
{
    post(true, std::move(delivery));
}

void RequestThread::Turn::post(bool last, Delivery delivery) const
{
    if (isStale())
        return;
    QMetaObject::invokeMethod(
        m_owner,
        [owner = m_owner, ticket = m_ticket, last, delivery = std::move(delivery)] {
            // The queued call goes to the owner, so stop() can remove it with the owner's posted
            // MetaCall events.
            owner->deliver(ticket, last, delivery);
        },
        Qt::QueuedConnection);
}
