#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class InstanceHandover;
class LaunchPrompts;
class QEventLoop;
class SingleInstance;
class StoreLock;

// Decides at start-up whether this launch opens the notes store or hands
// its files to the instance that has the store open. The store's lock
// settles it: a launch that takes the lock opens the store; one that finds
// it held hands its paths over to the holder and ends, waiting as long as
// a busy instance may take (saying so after a moment), and when the
// holder never answers says that it is not answering and ends without
// opening the store. Never two instances write one store: where the lock's
// file cannot be used at all (a folder in its place, a read-only or full
// data folder), the socket the running instance listens on keeps a later
// launch out instead, and a launch that takes the lock still defers to an
// instance that answers on the socket; where neither can be had, nothing
// would keep a second launch out, and the launch ends without opening the
// store. A launch that opens the store listens on that socket. Sockets are
// named after their store: a launch defers only to the instance of its own
// store.
class LaunchGate : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        openStore,
        handedOver,
        notAnswering,
        // The user stopped waiting.
        stopped,
        // Neither the lock nor the socket can be had.
        unguarded,
    };

    struct Timing
    {
        // How long the launch waits before it says it is waiting.
        std::chrono::milliseconds noticeAfter{800};
        // How long it waits for an answer in all: a large save on a slow
        // disk takes tens of seconds.
        std::chrono::milliseconds giveUpAfter{30000};
        // How often it looks again at the lock and at an instance it could
        // not reach (one starting up may not listen yet), while no
        // hand-over waits for its answer.
        std::chrono::milliseconds retryEvery{250};
    };

    LaunchGate(StoreLock &lock, SingleInstance &instance, QStringList paths,
               LaunchPrompts &prompts, Timing timing);
    LaunchGate(StoreLock &lock, SingleInstance &instance, QStringList paths,
               LaunchPrompts &prompts);
    ~LaunchGate() override;

    // Runs until it is decided (an event loop of its own while it waits).
    Outcome decide();
    // While decide() waits: the user no longer wants to.
    void stopWaiting();

private:
    // Tests look at the store again at the moment they choose, as the
    // retry timer would.
    friend class LaunchGateProbe;

    void attempt();
    void attemptFinished(bool handedOver);
    void lookAtLock();
    enum class Access {
        // Neither the lock nor the socket says that a running instance
        // has the store, and one of them keeps later launches out.
        mayOpen,
        heldElsewhere,
        unguarded,
    };
    Access lookAtStore();
    void settle(Outcome outcome);

    StoreLock &m_lock;
    SingleInstance &m_instance;
    QStringList m_paths;
    LaunchPrompts &m_prompts;
    Timing m_timing;
    std::unique_ptr<InstanceHandover> m_handover;
    QTimer m_notice;
    QTimer m_giveUp;
    QTimer m_retry;
    QEventLoop *m_loop = nullptr;
    std::optional<Outcome> m_outcome;
    // A hand-over that ended unanswered left the paths with the instance.
    bool m_delivered = false;
};
