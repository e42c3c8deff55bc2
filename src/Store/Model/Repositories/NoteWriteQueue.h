#pragma once

#include "Store/Model/Note.h"
#include "Store/Model/Repositories/NoteTextSave.h"
#include "Store/Sqlite/FileIdentity.h"
#include "Store/Sqlite/StoreFailureReason.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class NoteRepository;
class SqliteConnection;

// Writes notes to the store on a thread of its own, through a connection
// of its own, so that storing a large note never holds the window: the
// store keeps its log (WAL), so this one writer goes on beside the
// window's connection, which reads meanwhile.
//
// Only a note's newest text needs writing: a write waits in the queue
// under its note, and a newer write of the same note takes its place
// while it has not started, so the queue holds at most one text per note
// besides the one being written, however fast saves come.
//
// A write the store does not take (another program holds its write lock,
// the disk is full, the store file was removed or replaced) is kept as its
// note's unstored write and tried again after a pause that grows with each
// failure, up to a few seconds, and at once whenever another write comes;
// a newer write of the same note replaces it. A write whose note is no
// longer in the store is not tried again. The wait for another program's
// lock is bounded and ends at once when the queue stops, so no one is held
// by it. Every attempt's outcome comes back on the queue's own thread, in
// a later turn of its event loop.
class NoteWriteQueue : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        stored,
        // Not stored; kept and tried again.
        notStored,
        // Not stored, as the file at the store's path is no longer the one
        // the program opened (removed, or another file put in its place);
        // kept and tried again, should it come back.
        storeReplaced,
        // The note is no longer in the store (deleted meanwhile): dropped.
        noteGone,
    };
    Q_ENUM(Result)

    struct Outcome
    {
        QUuid noteID;
        // The number the write was queued with.
        quint64 number = 0;
        // Where the written save's text came from.
        NoteTextSave::Source source = NoteTextSave::Source::edit;
        // The note as the save derived it for storing.
        Note note;
        Result result = Result::stored;
        // Why it was not stored (the store's own message, for the log);
        // nothing when it was.
        std::optional<QString> error;
        // The same, for the user.
        StoreFailureReason::Cause cause = StoreFailureReason::Cause::other;
    };
    // Runs on the queue's thread with each attempt's outcome.
    using OutcomeHandler = std::function<void(const Outcome &)>;
    // A write the queue's last round could not store: its text is lost.
    struct Dropped
    {
        QUuid noteID;
        quint64 number = 0;
        QString error;
    };
    using Clock = std::chrono::steady_clock;

    // How long a write waits for another writer's lock before it counts as
    // not stored (and is tried again later).
    static constexpr int busyMilliseconds = 2000;
    // The pause before the first retry; each failure doubles it, up to the
    // longest.
    static constexpr int firstRetryMilliseconds = 250;
    static constexpr int longestRetryMilliseconds = 5000;
    // While the queue stops, its last attempts together wait this long at
    // most for another writer's lock, however many writes they are.
    static constexpr int stoppingBusyMilliseconds = 250;

    NoteWriteQueue(SqliteConnection &store, OutcomeHandler handler, QObject *parent = nullptr);
    // Stops, unless stop() did; what could not be stored is logged.
    ~NoteWriteQueue() override;

    // Makes one last attempt at every write not stored yet, the wait for
    // another writer's lock bounded by one deadline for all of them, and
    // ends the thread; outcomes are dropped. Returns the writes that could
    // not be stored, for the caller to name. Once only: later calls return
    // nothing.
    std::vector<Dropped> stop();

    // Queues the save, numbered `number`, in place of a write of the same
    // note that has not started or was not stored; writes kept after a
    // failure are tried again with it. The writing thread derives the
    // save's title, word count and tags (NoteTextSave::derive) and stores
    // its text (NoteRepository::updateText), at each attempt.
    void enqueue(quint64 number, NoteTextSave save);
    // Tries the writes kept after a failure again now.
    void retryNow();

private:
    // Tests wait for the queue, set its waits and watch its attempts
    // through this one seam.
    friend class NoteWriteQueueProbe;

    struct Entry
    {
        QUuid noteID;
        quint64 number = 0;
        NoteTextSave save;
        int failures = 0;
        Clock::time_point retryAt;
    };

    void run();
    void attempt(Entry entry, std::unique_lock<std::mutex> &lock, bool lastRound);
    Outcome perform(Entry &entry, const std::function<void()> &before);
    void openConnection();
    bool storeIsStillOurs() const;
    void queueKeptWrites(bool all);
    static int onBusy(void *queue, int count);
    int waitForLock(int count);
    void deliver();

    const QString m_path;
    OutcomeHandler m_handler;
    // The store file as the program opened it.
    std::optional<FileIdentity> m_storeFile;
    // Opened, and used, on the writing thread only.
    std::unique_ptr<SqliteConnection> m_connection;
    std::unique_ptr<NoteRepository> m_repository;
    Clock::time_point m_busySince;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // Told when the queue empties and no write is under way.
    std::condition_variable m_drained;
    std::deque<Entry> m_queued;
    std::deque<Entry> m_kept;
    std::deque<Outcome> m_finished;
    std::vector<Dropped> m_dropped;
    // Hooks a test sets: run on the writing thread before each attempt
    // (one that throws fails the attempt with its error), and as a write
    // starts waiting for another writer's lock (with when that wait ends
    // at the latest and whether the queue is stopping).
    std::function<void()> m_beforeEachJob;
    std::function<void(Clock::time_point, bool)> m_lockWaitObserver;
    std::chrono::milliseconds m_busyWait{busyMilliseconds};
    std::chrono::milliseconds m_firstRetry{firstRetryMilliseconds};
    std::chrono::milliseconds m_longestRetry{longestRetryMilliseconds};
    bool m_writing = false;
    bool m_stopping = false;
    // When the last round's waits for another writer's lock end.
    Clock::time_point m_stopDeadline;
    std::thread m_thread;
};
