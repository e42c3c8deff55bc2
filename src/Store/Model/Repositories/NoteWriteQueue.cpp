#include "Store/Model/Repositories/NoteWriteQueue.h"

#include "Base/AppError.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include <sqlite3.h>

#include <exception>
#include <utility>

namespace {

// A save waits this long for another writer of the store (an import, a
// change made in the list) before it fails: it holds no one meanwhile.
constexpr int busyMilliseconds = 60000;

} // namespace

NoteWriteQueue::NoteWriteQueue(SqliteConnection &store, QObject *parent)
    : QObject(parent)
    , m_fallback(store)
{
    try {
        m_connection = std::make_unique<SqliteConnection>(store.path(), false);
        m_connection->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        sqlite3_busy_timeout(m_connection->handle(), busyMilliseconds);
    } catch (const SqliteError &) {
        // Written on the window's connection then, as before.
        m_connection.reset();
        return;
    }
    m_thread = std::thread([this] { run(); });
}

NoteWriteQueue::~NoteWriteQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_beingFinished = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void NoteWriteQueue::enqueue(Job job, Done done)
{
    if (!m_connection) {
        NoteRepository repository(m_fallback);
        Finished finished = perform({std::move(job), std::move(done)}, repository);
        {
            const std::lock_guard lock(m_mutex);
            m_finished.push_back(std::move(finished));
        }
        QMetaObject::invokeMethod(this, &NoteWriteQueue::deliver, Qt::QueuedConnection);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queued.push_back({std::move(job), std::move(done)});
    }
    m_wake.notify_one();
}

void NoteWriteQueue::finish()
{
    {
        std::unique_lock lock(m_mutex);
        m_beingFinished = true;
        m_drained.wait(lock, [this] { return m_queued.empty() && !m_writing; });
        m_beingFinished = false;
    }
    deliver();
}

bool NoteWriteQueue::isBusy() const
{
    const std::lock_guard lock(m_mutex);
    return !m_queued.empty() || m_writing;
}

void NoteWriteQueue::setBeforeEachJob(std::function<void()> hook)
{
    const std::lock_guard lock(m_mutex);
    m_beforeEachJob = std::move(hook);
}

bool NoteWriteQueue::isBeingFinished() const
{
    const std::lock_guard lock(m_mutex);
    return m_beingFinished;
}

void NoteWriteQueue::run()
{
    NoteRepository repository(*m_connection);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queued.empty(); });
        // Stopping still writes what is queued: nothing typed is dropped.
        if (m_queued.empty())
            return;
        Entry entry = std::move(m_queued.front());
        m_queued.pop_front();
        m_writing = true;
        const std::function<void()> before = m_beforeEachJob;
        lock.unlock();
        if (before)
            before();
        Finished finished = perform(std::move(entry), repository);
        lock.lock();
        m_finished.push_back(std::move(finished));
        m_writing = false;
        if (m_queued.empty())
            m_drained.notify_all();
        QMetaObject::invokeMethod(this, &NoteWriteQueue::deliver, Qt::QueuedConnection);
    }
}

NoteWriteQueue::Finished NoteWriteQueue::perform(Entry entry, NoteRepository &repository)
{
    Finished finished{{}, std::move(entry.done)};
    try {
        entry.job(repository, finished.outcome);
    } catch (const std::exception &error) {
        finished.outcome.error = AppError::messageOf(error);
    }
    return finished;
}

void NoteWriteQueue::deliver()
{
    for (;;) {
        Finished finished;
        {
            const std::lock_guard lock(m_mutex);
            if (m_finished.empty())
                return;
            finished = std::move(m_finished.front());
            m_finished.pop_front();
        }
        // An outcome may lead to another write (or to finish()): nothing
        // is held while it is handed over.
        if (finished.done)
            finished.done(finished.outcome);
    }
}
