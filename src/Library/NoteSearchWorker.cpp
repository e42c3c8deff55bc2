#include "Library/NoteSearchWorker.h"

#include "Base/AppError.h"
#include "Library/NoteSearchWarmUp.h"
#include "Store/Model/Repositories/NoteFetchRequest.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include <sqlite3.h>

#include <atomic>
#include <limits>

// What the caller's thread, the search thread and the warm-up share.
struct NoteSearchState
{
    // The newest ticket asked for: older ones still queued are skipped.
    std::atomic<quint64> newest = 0;
    // Set once the warm-up is done with the mapped connection.
    std::atomic<bool> warm = false;
    // The connection a search runs on, for interrupting it from the
    // caller's thread.
    std::atomic<sqlite3 *> searching = nullptr;
};

// Lives on the search thread; uses the plain connection there only, and the
// mapped one once the warm-up has handed it over.
class NoteSearchRunner : public QObject
{
    Q_OBJECT
public:
    NoteSearchRunner(SqliteConnection &plain, SqliteConnection &mapped, NoteSearchState &state,
                     NoteSearchWorker::Head head)
        : m_plain(plain)
        , m_mapped(mapped)
        , m_state(state)
        , m_head(head)
    {
        watch(m_plain);
    }

    ~NoteSearchRunner() override
    {
        sqlite3_progress_handler(m_plain.handle(), 0, nullptr, nullptr);
        if (m_mappedWatched)
            sqlite3_progress_handler(m_mapped.handle(), 0, nullptr, nullptr);
    }

    void run(quint64 ticket, const QString &query)
    {
        SqliteConnection &connection = connectionFor(query);
        search(ticket, query, connection);
        if (afterEachSearch)
            afterEachSearch(connection);
    }

    std::function<void(SqliteConnection &)> afterEachSearch;

signals:
    void foundHead(quint64 ticket, const QList<QUuid> &ids);
    void found(quint64 ticket, const QList<QUuid> &ids);
    void failed(quint64 ticket, const QString &message);

private:
    // SQLite's virtual machine steps between two looks: a few rows, also
    // where each row's text is long (the look is one atomic read).
    static constexpr int progressSteps = 100;

    void search(quint64 ticket, const QString &query, SqliteConnection &connection)
    {
        m_state.searching = connection.handle();
        NoteRowRepository rows(connection);
        bool headDone = !NoteFetchRequest::searchReadsEveryNote(query);
        while (true) {
            // A newer query is already waiting: this answer would be dropped.
            if (ticket < m_state.newest)
                return;
            m_running = ticket;
            try {
                if (!headDone) {
                    const SearchHead head = rows.searchHead(query, m_head.rows, m_head.reads);
                    headDone = true;
                    if (head.whole) {
                        emit found(ticket, head.ids);
                        return;
                    }
                    if (!head.ids.isEmpty())
                        emit foundHead(ticket, head.ids);
                }
                emit found(ticket, rows.searchIDs(query));
                return;
            } catch (const SqliteError &error) {
                // Interrupted for a newer query: given up, unless the
                // interruption came just as this query became the newest
                // one, which is then read again.
                if (error.code() != SQLITE_INTERRUPT) {
                    emit failed(ticket, error.message());
                    return;
                }
            } catch (const AppError &error) {
                emit failed(ticket, error.message());
                return;
            }
        }
    }

    SqliteConnection &connectionFor(const QString &query)
    {
        if (!m_state.warm || !NoteFetchRequest::searchReadsEveryNote(query))
            return m_plain;
        if (!m_mappedWatched) {
            watch(m_mapped);
            m_mappedWatched = true;
        }
        return m_mapped;
    }

    // The caller's thread interrupts the connection when it asks for a
    // newer query; an interruption that comes before the scan has begun
    // does not reach it, so the scan also looks now and then whether a
    // newer query is waiting, and stops when one is.
    void watch(SqliteConnection &connection)
    {
        sqlite3_progress_handler(connection.handle(), progressSteps, &replaced, this);
    }

    static int replaced(void *runner)
    {
        const auto *self = static_cast<const NoteSearchRunner *>(runner);
        return self->m_running < self->m_state.newest ? 1 : 0;
    }

    SqliteConnection &m_plain;
    SqliteConnection &m_mapped;
    NoteSearchState &m_state;
    const NoteSearchWorker::Head m_head;
    bool m_mappedWatched = false;
    quint64 m_running = 0;
};

NoteSearchWorker::NoteSearchWorker(const QString &storePath,
                                   std::chrono::milliseconds warmUpDelay, Head head,
                                   QObject *parent)
    : QObject(parent)
    , m_state(std::make_unique<NoteSearchState>())
{
    // Both only ever search, so they are opened for reading alone.
    m_plain =
        std::make_unique<SqliteConnection>(storePath, SqliteConnection::Access::readOnly);
    m_plain->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    m_mapped =
        std::make_unique<SqliteConnection>(storePath, SqliteConnection::Access::readOnly);
    // The map covers the whole store (SQLite caps it at about 2 GB), so a
    // warm scan copies no page into a cache of its own: copying them cost a
    // one-letter query twice as much as the rest of its scan. The mapped
    // pages are the kernel's file cache, which reading them any other way
    // fills just the same.
    m_mapped->execute(QStringLiteral("PRAGMA mmap_size = 2147483648"));
    m_mapped->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    m_state->searching = m_plain->handle();

    m_runner = new NoteSearchRunner(*m_plain, *m_mapped, *m_state, head);
    m_runner->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    connect(m_runner, &NoteSearchRunner::foundHead, this, &NoteSearchWorker::foundHead);
    connect(m_runner, &NoteSearchRunner::found, this, &NoteSearchWorker::found);
    connect(m_runner, &NoteSearchRunner::failed, this, &NoteSearchWorker::failed);
    m_thread.setObjectName(QStringLiteral("noteSearch"));
    m_thread.start();

    m_warmUp = std::make_unique<NoteSearchWarmUp>(*m_mapped, warmUpDelay, [this] {
        m_state->warm = true;
        QMetaObject::invokeMethod(this, &NoteSearchWorker::warmedUp, Qt::QueuedConnection);
    });
}

NoteSearchWorker::~NoteSearchWorker()
{
    // A scan under way is given up rather than waited for.
    m_state->newest = std::numeric_limits<quint64>::max();
    sqlite3_interrupt(m_state->searching);
    m_warmUp.reset();
    m_thread.quit();
    m_thread.wait();
}

void NoteSearchWorker::search(quint64 ticket, const QString &query)
{
    m_state->newest = ticket;
    // A scan still reading for an older query stops at once: a one-letter
    // query reads every note, and its answer would only be dropped. Both
    // connections live until the thread has ended (see the destructor).
    sqlite3_interrupt(m_state->searching);
    QMetaObject::invokeMethod(m_runner,
                              [runner = m_runner, ticket, query] { runner->run(ticket, query); });
}

void NoteSearchWorker::warmUpNow()
{
    m_warmUp->startNow();
}

void NoteSearchWorker::setAfterEachSearch(std::function<void(SqliteConnection &)> hook)
{
    QMetaObject::invokeMethod(
        m_runner, [runner = m_runner, hook = std::move(hook)] { runner->afterEachSearch = hook; });
}

#include "NoteSearchWorker.moc"
