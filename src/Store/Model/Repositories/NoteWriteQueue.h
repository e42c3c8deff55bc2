#pragma once

#include "Store/Model/Note.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class NoteRepository;
class SqliteConnection;

// Writes notes to the store on a thread of its own, through a connection
// of its own, so that storing a large note never holds the window: the
// store keeps its log (WAL), so this one writer goes on beside the
// window's connection, which reads meanwhile. Writes run one at a time in
// the order they were queued, so the newest text is the one that stays;
// each one's outcome comes back on the queue's own thread, in the same
// order, from a later turn of its event loop or from finish().
// When no second connection can be opened, each write runs at once on the
// connection given, and its outcome still comes back later.
class NoteWriteQueue : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        // The note as the job made it for storing.
        Note note;
        // Why the store refused it; nothing when it was stored.
        std::optional<QString> error;
    };
    // Runs on the writing thread: fills in the outcome's note and writes
    // it through the repository. What it throws becomes the error.
    using Job = std::function<void(NoteRepository &, Outcome &)>;
    // Runs on the queue's thread with the job's outcome.
    using Done = std::function<void(const Outcome &)>;

    explicit NoteWriteQueue(SqliteConnection &store, QObject *parent = nullptr);
    // Every write queued still lands; their outcomes are dropped.
    ~NoteWriteQueue() override;

    void enqueue(Job job, Done done);
    // Waits until every queued write is done, then hands over the
    // outcomes not handed over yet, in order, before it returns.
    void finish();
    // Whether a queued write has not finished yet.
    bool isBusy() const;

    // For tests: runs on the writing thread before each job.
    void setBeforeEachJob(std::function<void()> hook);
    // For tests: whether finish() or the destructor waits at this moment.
    bool isBeingFinished() const;

private:
    struct Entry
    {
        Job job;
        Done done;
    };
    struct Finished
    {
        Outcome outcome;
        Done done;
    };

    void run();
    Finished perform(Entry entry, NoteRepository &repository);
    void deliver();

    SqliteConnection &m_fallback;
    std::unique_ptr<SqliteConnection> m_connection;
    std::function<void()> m_beforeEachJob;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Entry> m_queued;
    std::deque<Finished> m_finished;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_beingFinished = false;
    std::thread m_thread;
};
