#include "App/LaunchGate.h"

#include "App/InstanceHandover.h"
#include "App/LaunchPrompts.h"
#include "App/SingleInstance.h"
#include "Store/Model/Schema/StoreLock.h"

#include <QEventLoop>

#include <algorithm>
#include <utility>

LaunchGate::LaunchGate(StoreLock &lock, SingleInstance &instance, QStringList paths,
                       LaunchPrompts &prompts, Timing timing)
    : m_lock(lock)
    , m_instance(instance)
    , m_paths(std::move(paths))
    , m_prompts(prompts)
    , m_timing(timing)
{
    m_notice.setSingleShot(true);
    connect(&m_notice, &QTimer::timeout, this, [this] { m_prompts.showWaiting(); });
    m_giveUp.setSingleShot(true);
    // Never before the time the user is told of.
    m_giveUp.setTimerType(Qt::PreciseTimer);
    connect(&m_giveUp, &QTimer::timeout, this, [this] { settle(Outcome::notAnswering); });
    connect(&m_retry, &QTimer::timeout, this, &LaunchGate::lookAtLock);
}

LaunchGate::LaunchGate(StoreLock &lock, SingleInstance &instance, QStringList paths,
                       LaunchPrompts &prompts)
    : LaunchGate(lock, instance, std::move(paths), prompts, Timing())
{
}

LaunchGate::~LaunchGate() = default;

LaunchGate::Outcome LaunchGate::decide()
{
    switch (lookAtStore()) {
    case Access::mayOpen:
        return Outcome::openStore;
    case Access::unguarded:
        m_prompts.showUnguarded(m_lock.path(), m_lock.unavailableReason());
        return Outcome::unguarded;
    case Access::heldElsewhere:
        break;
    }

    m_outcome.reset();
    m_delivered = false;
    m_notice.start(m_timing.noticeAfter);
    m_giveUp.start(m_timing.giveUpAfter);
    m_retry.start(m_timing.retryEvery);
    attempt();
    QEventLoop loop;
    m_loop = &loop;
    if (!m_outcome)
        loop.exec();
    m_loop = nullptr;
    m_notice.stop();
    m_giveUp.stop();
    m_retry.stop();
    using HandedOver = LaunchPrompts::HandedOver;
    const bool delivered = m_delivered || (m_handover && m_handover->delivered());
    const HandedOver handedOver = !delivered ? HandedOver::nothing
        : m_paths.isEmpty()                                             ? HandedOver::windowRequest
                                                                        : HandedOver::files;
    m_handover.reset();
    m_prompts.hideWaiting();
    if (*m_outcome == Outcome::notAnswering)
        m_prompts.showNotAnswering(handedOver);
    if (*m_outcome == Outcome::unguarded)
        m_prompts.showUnguarded(m_lock.path(), m_lock.unavailableReason());
    return *m_outcome;
}

void LaunchGate::stopWaiting()
{
    settle(Outcome::stopped);
}

void LaunchGate::attempt()
{
    // One hand-over at a time, waiting for its answer as long as the
    // launch waits at all: the paths are sent once, so a busy instance
    // that catches up opens them once.
    const auto left = std::chrono::milliseconds(
        std::max<qint64>(m_giveUp.remainingTime(), m_timing.retryEvery.count()));
    m_handover = std::make_unique<InstanceHandover>(m_instance.serverName(), m_paths);
    connect(m_handover.get(), &InstanceHandover::finished, this, &LaunchGate::attemptFinished);
    m_handover->start(left);
}

void LaunchGate::attemptFinished(bool handedOver)
{
    if (handedOver) {
        settle(Outcome::handedOver);
        return;
    }
    // Not reached, or the instance closed without taking the paths (it
    // may be ending): the lock and the socket are looked at again.
    if (InstanceHandover *ended = m_handover.release()) {
        // Not answered in time, yet it holds them.
        m_delivered = m_delivered || ended->delivered();
        ended->deleteLater();
    }
}

LaunchGate::Access LaunchGate::lookAtStore()
{
    const StoreLock::State lock = m_lock.tryLock();
    if (lock == StoreLock::State::heldElsewhere)
        return Access::heldElsewhere;
    // Only an instance that has this store open listens on its socket. One
    // that answers got it without a lock.
    switch (m_instance.tryListen()) {
    case SingleInstance::Listening::listening:
        return Access::mayOpen;
    case SingleInstance::Listening::anotherInstance:
        return Access::heldElsewhere;
    case SingleInstance::Listening::unavailable:
        break;
    }
    return lock == StoreLock::State::held ? Access::mayOpen : Access::unguarded;
}

void LaunchGate::lookAtLock()
{
    // The instance being handed the paths is heard out first. One that
    // took them and ended at once leaves the lock free with its answer
    // still unread here, and the store opened here as well would open them
    // twice. One that ends without answering closes the hand-over, and the
    // lock is looked at on the next turn.
    if (m_handover)
        return;
    // The instance ended meanwhile: this launch has the store now.
    switch (lookAtStore()) {
    case Access::mayOpen:
        settle(Outcome::openStore);
        return;
    case Access::unguarded:
        settle(Outcome::unguarded);
        return;
    case Access::heldElsewhere:
        break;
    }
    attempt();
}

void LaunchGate::settle(Outcome outcome)
{
    if (m_outcome)
        return;
    m_outcome = outcome;
    if (m_loop)
        m_loop->quit();
}
