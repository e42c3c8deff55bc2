/*
 * Stores queued note saves on a thread of its own, through a connection and repository that thread
 * opens on first use. enqueue() and retryNow() fill `m_queued` under `m_mutex` and wake run(),
 * which takes writes from the front and drops the lock while perform() writes. Failed writes go to
 * `m_kept` with a pause that doubles per failure, and outcomes collect in `m_finished` until
 * deliver() hands them to the handler in a later event-loop turn. stop() sets `m_stopping` and a
 * shared lock-wait deadline, then joins; run()'s last round tries everything once more and records
 * what fails in `m_dropped`.
 */
#include "Store/Model/Repositories/NoteWriteQueue.h"

#include "Base/AppError.h"
#include "Base/Log.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

QString storeReplacedMessage()
{
    return QStringLiteral("The notes store was removed or replaced by another program.");
}

} // namespace

NoteWriteQueue::NoteWriteQueue(SqliteConnection &store, OutcomeHandler handler, QObject *parent)
    : QObject(parent)
    , m_path(store.path())
    , m_handler(std::move(handler))
    // The file the program opened: every write checks that the store's
    // path still leads to it, so that nothing is "stored" into a file
    // another program removed or put something else in the place of.
    , m_storeFile(FileIdentity::of(m_path))
{
    // Started in the body, after every member is built, because run() reads them at once.
    m_thread = std::thread([this] { run(); });
}

NoteWriteQueue::~NoteWriteQueue()
{
    // After an explicit stop() this loop is empty, since that call already took `m_dropped`.
    for (const Dropped &dropped : stop())
        Log::line(QStringLiteral("Error saving note: ") + dropped.error);
}

std::vector<NoteWriteQueue::Dropped> NoteWriteQueue::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        // The deadline is set on the first call only, so a second stop() cannot extend the last
        // round.
        if (!m_stopping) {
            m_stopping = true;
            m_stopDeadline = Clock::now() + std::chrono::milliseconds(stoppingBusyMilliseconds);
        }
    }
    m_wake.notify_all();
    // A second call finds the thread already joined and skips the join.
    if (m_thread.joinable())
        m_thread.join();
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_dropped, {});
}

void NoteWriteQueue::enqueue(quint64 number, NoteTextSave save)
{
    {
        const std::lock_guard lock(m_mutex);
        const QUuid noteID = save.note.id;
        // A new save starts with no failures, even when it replaces one that failed before.
        Entry entry{noteID, number, std::move(save), 0, {}};
        const auto sameNote = [&noteID](const Entry &other) { return other.noteID == noteID; };
        const auto queued = std::find_if(m_queued.begin(), m_queued.end(), sameNote);
        // Replacing in place keeps the older write's place in the line.
        if (queued != m_queued.end())
            *queued = std::move(entry);
        else
            m_queued.push_back(std::move(entry));
        // A failed write of the same note is superseded by this one, so it is dropped rather than
        // retried.
        std::erase_if(m_kept, sameNote);
        // The store may take writes again: what it refused goes along.
        queueKeptWrites(true);
    }
    m_wake.notify_all();
}

void NoteWriteQueue::retryNow()
{
    {
        const std::lock_guard lock(m_mutex);
        queueKeptWrites(true);
    }
    m_wake.notify_all();
}

// Moves the kept writes whose pause is over (or all of them) to the queue.
void NoteWriteQueue::queueKeptWrites(bool all)
{
    const Clock::time_point now = Clock::now();
    for (auto kept = m_kept.begin(); kept != m_kept.end();) {
        // Writes still pausing stay kept unless all are asked for.
        if (!all && kept->retryAt > now) {
            ++kept;
            continue;
        }
        const QUuid noteID = kept->noteID;
        // A kept write keeps its failure count when queued, so its next pause keeps growing; it is
        // erased without queuing when a newer write of its note waits.
        const bool newerQueued = std::any_of(m_queued.begin(), m_queued.end(),
                                             [&](const Entry &e) { return e.noteID == noteID; });
        if (!newerQueued)
            m_queued.push_back(std::move(*kept));
        kept = m_kept.erase(kept);
    }
}

void NoteWriteQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Checked before the queue, so a stop never waits behind kept writes' pauses.
        if (m_stopping) {
            // The last round: every write not stored yet is tried once more.
            queueKeptWrites(true);
            while (!m_queued.empty()) {
                Entry entry = std::move(m_queued.front());
                m_queued.pop_front();
                attempt(std::move(entry), lock, true);
            }
            break;
        }
        if (!m_queued.empty()) {
            Entry entry = std::move(m_queued.front());
            m_queued.pop_front();
            attempt(std::move(entry), lock, false);
            continue;
        }
        if (!m_kept.empty()) {
            const auto next = std::min_element(
                m_kept.begin(), m_kept.end(),
                [](const Entry &a, const Entry &b) { return a.retryAt < b.retryAt; });
            // A pause already over is queued at once rather than waited for.
            if (next->retryAt <= Clock::now()) {
                queueKeptWrites(false);
                continue;
            }
            const Clock::time_point until = next->retryAt;
            // Ends early on a stop, a new write, or when enqueue() or retryNow() moved every kept
            // write to the queue.
            m_wake.wait_until(lock, until,
                              [this] { return m_stopping || !m_queued.empty() || m_kept.empty(); });
            continue;
        }
        m_wake.wait(lock, [this] { return m_stopping || !m_queued.empty() || !m_kept.empty(); });
    }
    lock.unlock();
    // The connection is closed on the thread that used it.
    m_repository.reset();
    // The repository goes first because it was built on this connection.
    m_connection.reset();
}

void NoteWriteQueue::attempt(Entry entry, std::unique_lock<std::mutex> &lock, bool lastRound)
{
    m_writing = true;
    // The hook is copied under the lock so perform() can run it without the mutex.
    const std::function<void()> before = m_beforeEachJob;
    // The lock must be free while writing: waitForLock() takes it from inside SQLite's busy
    // handler, and enqueue() may add writes meanwhile.
    lock.unlock();
    Outcome outcome = perform(entry, before);
    lock.lock();
    m_writing = false;
    // `noteGone` and `stored` are never kept.
    const bool failed =
        outcome.result == Result::notStored || outcome.result == Result::storeReplaced;
    if (failed && lastRound) {
        m_dropped.push_back({entry.noteID, entry.number, outcome.error.value_or(QString())});
    } else if (failed) {
        // Kept unless a newer write of the same note came meanwhile.
        const QUuid noteID = entry.noteID;
        const bool newerQueued = std::any_of(m_queued.begin(), m_queued.end(),
                                             [&](const Entry &e) { return e.noteID == noteID; });
        if (!newerQueued) {
            ++entry.failures;
            // With the defaults: failures 1, 2, 3, 4, 5 give 250, 500, 1000, 2000, 4000 ms, and
            // the sixth (8000) is capped at 5000. The exponent is capped at 16 so the shift stays
            // small.
            const std::chrono::milliseconds pause = std::min<std::chrono::milliseconds>(
                m_firstRetry * (1 << std::min(entry.failures - 1, 16)), m_longestRetry);
            entry.retryAt = Clock::now() + pause;
            m_kept.push_back(std::move(entry));
        }
    }
    // Told even when kept writes remain; they wait for their pause.
    if (m_queued.empty())
        m_drained.notify_all();
    if (lastRound)
        return;
    m_finished.push_back(std::move(outcome));
    // Each posted call drains every finished outcome, so a later call may find none.
    QMetaObject::invokeMethod(this, &NoteWriteQueue::deliver, Qt::QueuedConnection);
}

NoteWriteQueue::Outcome NoteWriteQueue::perform(Entry &entry, const std::function<void()> &before)
{
    Outcome outcome;
    outcome.noteID = entry.noteID;
    outcome.number = entry.number;
    outcome.source = entry.save.source;
    const auto replaced = [&outcome] {
        outcome.result = Result::storeReplaced;
        outcome.error = storeReplacedMessage();
    };
    try {
        if (before)
            before();
        // Checked before opening, so nothing is written into a file that replaced the store.
        if (!storeIsStillOurs()) {
            replaced();
            return outcome;
        }
        openConnection();
        QStringList storedTagPaths;
        // Derived again at every attempt, on this thread.
        outcome.note = entry.save.derive(storedTagPaths);
        outcome.note = m_repository->updateText(outcome.note, storedTagPaths);
        // Removed or replaced while it was written: the write went into a
        // file that is no longer the store.
        if (!storeIsStillOurs())
            replaced();
    } catch (const SqliteError &error) {
        // SQLITE_NOTFOUND means the note is gone, so the write is not kept; any other SQLite error
        // is retried.
        outcome.result = error.code() == SQLITE_NOTFOUND ? Result::noteGone : Result::notStored;
        outcome.error = error.message();
        outcome.cause = StoreFailureReason::of(error);
    } catch (const std::exception &error) {
        outcome.result = Result::notStored;
        outcome.error = AppError::messageOf(error);
        outcome.cause = StoreFailureReason::of(error);
    }
    return outcome;
}

void NoteWriteQueue::openConnection()
{
    // The members are set only after every setup step succeeded, so a throw leaves them empty and
    // the next attempt opens afresh.
    if (m_connection)
        return;
    auto connection =
        std::make_unique<SqliteConnection>(m_path, SqliteConnection::Access::readWriteExisting);
    connection->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // Waits for another writer's lock in steps that end at once when the
    // queue stops, never longer than the queue's wait.
    sqlite3_busy_handler(connection->handle(), &NoteWriteQueue::onBusy, this);
    m_repository = std::make_unique<NoteRepository>(*connection);
    m_connection = std::move(connection);
}

bool NoteWriteQueue::storeIsStillOurs() const
{
    // When the file could not be identified at start, the check always passes.
    return !m_storeFile || FileIdentity::of(m_path) == m_storeFile;
}

int NoteWriteQueue::onBusy(void *queue, int count)
{
    // SQLite passes back the `this` registered in openConnection().
    return static_cast<NoteWriteQueue *>(queue)->waitForLock(count);
}

int NoteWriteQueue::waitForLock(int count)
{
    const Clock::time_point now = Clock::now();
    // A count of 0 starts a new wait; its budget runs from here.
    if (count == 0)
        m_busySince = now;
    std::unique_lock lock(m_mutex);
    const bool stoppedBefore = m_stopping;
    // The last round's waits share one deadline: stopping takes no longer
    // with more writes left.
    const auto limit = [this] { return m_stopping ? m_stopDeadline : m_busySince + m_busyWait; };
    if (count == 0 && m_lockWaitObserver)
        m_lockWaitObserver(limit(), m_stopping);
    // Returning 0 makes SQLite give up with SQLITE_BUSY.
    if (now >= limit())
        return 0;
    // Steps grow with the count: 1 ms, 3 ms, 5 ms and so on, capped at 50 ms from count 25, and
    // never past the limit.
    const Clock::time_point step =
        std::min(limit(), now + std::chrono::milliseconds(std::min(1 + 2 * count, 50)));
    // Wakes early only when a stop begins during this wait, so the limit switches to the stop
    // deadline.
    m_wake.wait_until(lock, step, [&] { return m_stopping && !stoppedBefore; });
    return Clock::now() < limit() ? 1 : 0;
}

void NoteWriteQueue::deliver()
{
    for (;;) {
        Outcome outcome;
        {
            // One outcome is taken under the lock at a time, and the handler runs unlocked,
            // because it may call enqueue(), which takes the same mutex.
            const std::lock_guard lock(m_mutex);
            if (m_finished.empty())
                return;
            outcome = std::move(m_finished.front());
            m_finished.pop_front();
        }
        // An outcome may lead to another write: nothing is held while it
        // is handed over.
        if (m_handler)
            m_handler(outcome);
    }
}
