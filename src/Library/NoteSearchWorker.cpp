#include "Library/NoteSearchWorker.h"

#include "Base/AppError.h"
#include "Library/NoteSearchWarmUp.h"
#include "Store/Model/Repositories/NoteFetchRequest.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include <sqlite3.h>

#include <atomic>

// What the caller's thread, the search thread and the warm-up share.
struct NoteSearchState
{
    // Set once the warm-up is done with the mapped connection.
    std::atomic<bool> warm = false;
    // The connection a search runs on, for interrupting it from the
    // caller's thread.
    std::atomic<sqlite3 *> searching = nullptr;
};

// Lives on the search thread; uses the plain connection there only, and the
// mapped one once the warm-up has handed it over. Its answers are the
// worker's signals.
class NoteSearchRunner
{
public:
    NoteSearchRunner(NoteSearchWorker &worker, SqliteConnection &plain, SqliteConnection &mapped,
                     NoteSearchState &state, NoteSearchWorker::Head head)
        : m_worker(worker)
        , m_plain(plain)
        , m_mapped(mapped)
        , m_state(state)
        , m_head(head)
    {
        watch(m_plain);
    }

    ~NoteSearchRunner()
    {
        sqlite3_progress_handler(m_plain.handle(), 0, nullptr, nullptr);
        if (m_mappedWatched)
            sqlite3_progress_handler(m_mapped.handle(), 0, nullptr, nullptr);
    }

    void run(const RequestThread::Turn &turn, const QString &query)
    {
        SqliteConnection &connection = connectionFor(query);
        m_turn = &turn;
        search(turn, query, connection);
        m_turn = nullptr;
        if (afterEachSearch)
            afterEachSearch(connection);
    }

    std::function<void(SqliteConnection &)> afterEachSearch;

private:
    // SQLite's virtual machine steps between two looks: a few rows, also
    // where each row's text is long (the look is one atomic read).
    static constexpr int progressSteps = 100;

    void search(const RequestThread::Turn &turn, const QString &query,
                SqliteConnection &connection)
    {
        m_state.searching = connection.handle();
        NoteRowRepository rows(connection);
        bool headDone = !NoteFetchRequest::searchReadsEveryNote(query);
        NoteSearchWorker *worker = &m_worker;
        const quint64 ticket = turn.ticket();
        const auto found = [&](const QList<QUuid> &ids) {
            turn.answer([worker, ticket, ids] { emit worker->found(ticket, ids); });
        };
        while (true) {
            // A newer query is already waiting: this answer would be dropped.
            if (turn.isStale())
                return;
            try {
                if (!headDone) {
                    const SearchHead head = rows.searchHead(query, m_head.rows, m_head.reads);
                    headDone = true;
                    if (head.whole) {
                        found(head.ids);
                        return;
                    }
                    if (!head.ids.isEmpty()) {
                        turn.send([worker, ticket, ids = head.ids] {
                            emit worker->foundHead(ticket, ids);
                        });
                    }
                }
                found(rows.searchIDs(query));
                return;
            } catch (const SqliteError &error) {
                // Interrupted for a newer query: given up, unless the
                // interruption came just as this query became the newest
                // one, which is then read again.
                if (error.code() != SQLITE_INTERRUPT) {
                    fail(turn, error.message());
                    return;
                }
            } catch (const AppError &error) {
                fail(turn, error.message());
                return;
            }
        }
    }

    // Told, but the search stays unanswered: the list searches again when
    // its notes change while it waits for an answer.
    void fail(const RequestThread::Turn &turn, const QString &message)
    {
        turn.send([worker = &m_worker, ticket = turn.ticket(), message] {
            emit worker->failed(ticket, message);
        });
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
        return self->m_turn && self->m_turn->isStale() ? 1 : 0;
    }

    NoteSearchWorker &m_worker;
    SqliteConnection &m_plain;
    SqliteConnection &m_mapped;
    NoteSearchState &m_state;
    const NoteSearchWorker::Head m_head;
    bool m_mappedWatched = false;
    // The search under way.
    const RequestThread::Turn *m_turn = nullptr;
};

namespace {

// Both only ever search, so they are opened for reading alone.
std::unique_ptr<SqliteConnection> openPlain(const QString &storePath)
{
    auto connection =
        std::make_unique<SqliteConnection>(storePath, SqliteConnection::Access::readOnly);
    connection->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    return connection;
}

std::unique_ptr<SqliteConnection> openMapped(const QString &storePath)
{
    auto connection =
        std::make_unique<SqliteConnection>(storePath, SqliteConnection::Access::readOnly);
    // The map covers the whole store (SQLite caps it at about 2 GB), so a
    // warm scan copies no page into a cache of its own: copying them cost a
    // one-letter query twice as much as the rest of its scan. The mapped
    // pages are the kernel's file cache, which reading them any other way
    // fills just the same.
    connection->execute(QStringLiteral("PRAGMA mmap_size = 2147483648"));
    connection->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    return connection;
}

} // namespace

NoteSearchWorker::NoteSearchWorker(const QString &storePath,
                                   std::chrono::milliseconds warmUpDelay, Head head,
                                   QObject *parent)
    : QObject(parent)
    , m_plain(openPlain(storePath))
    , m_mapped(openMapped(storePath))
    , m_state(std::make_unique<NoteSearchState>())
    , m_thread(QStringLiteral("noteSearch"),
               std::make_unique<NoteSearchRunner>(*this, *m_plain, *m_mapped, *m_state, head))
{
    m_state->searching = m_plain->handle();
    m_warmUp = std::make_unique<NoteSearchWarmUp>(*m_mapped, warmUpDelay, [this] {
        m_state->warm = true;
        QMetaObject::invokeMethod(this, &NoteSearchWorker::warmedUp, Qt::QueuedConnection);
    });
}

NoteSearchWorker::~NoteSearchWorker()
{
    // A scan under way is given up rather than waited for.
    m_thread.dropAnswers();
    sqlite3_interrupt(m_state->searching);
    m_warmUp.reset();
    m_thread.stop();
}

quint64 NoteSearchWorker::search(const QString &query)
{
    // A scan still reading for an older query stops at once: a one-letter
    // query reads every note, and its answer would only be dropped. Both
    // connections live until the thread has ended (see the destructor).
    m_thread.dropAnswers();
    sqlite3_interrupt(m_state->searching);
    return m_thread.ask([query](NoteSearchRunner &runner, const RequestThread::Turn &turn) {
        runner.run(turn, query);
    });
}

void NoteSearchWorker::warmUpNow()
{
    m_warmUp->startNow();
}

void NoteSearchWorker::setAfterEachSearch(std::function<void(SqliteConnection &)> hook)
{
    m_thread.post(
        [hook = std::move(hook)](NoteSearchRunner &runner) { runner.afterEachSearch = hook; });
}
