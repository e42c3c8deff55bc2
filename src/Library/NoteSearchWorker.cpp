#include "Library/NoteSearchWorker.h"

#include "Base/AppError.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include <QTimer>

#include <sqlite3.h>

#include <limits>

namespace {

constexpr int warmUpDelayMilliseconds = 2000;

} // namespace

// Lives on the worker thread; its connection is used there only.
class NoteSearchRunner : public QObject
{
    Q_OBJECT
public:
    NoteSearchRunner(std::unique_ptr<SqliteConnection> connection,
                     std::shared_ptr<std::atomic<quint64>> newest)
        : m_connection(std::move(connection))
        , m_rows(*m_connection)
        , m_newest(std::move(newest))
    {
        // The window's thread interrupts the connection when it asks for a
        // newer query; an interruption that comes before the scan has begun
        // does not reach it, so the scan also looks now and then whether a
        // newer query is waiting, and stops when one is.
        sqlite3_progress_handler(m_connection->handle(), progressSteps, &replaced, this);
    }

    ~NoteSearchRunner() override
    {
        sqlite3_progress_handler(m_connection->handle(), 0, nullptr, nullptr);
    }

    void run(quint64 ticket, const QString &query)
    {
        while (true) {
            // A newer query is already waiting: this answer would be dropped.
            if (ticket < m_newest->load())
                return;
            m_running = ticket;
            try {
                emit found(ticket, m_rows.searchIDs(query));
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

    // Reads what a search reads, for no one, so that the first search the
    // user makes does not pay for bringing the store's pages into this
    // connection's map (a one-letter query at 50,000 notes spent most of
    // its time there). Skipped, or stopped, once a search is asked for.
    void warmUp()
    {
        if (m_newest->load() != 0)
            return;
        m_running = 0;
        try {
            m_rows.searchIDs(QStringLiteral("\u0001"));
        } catch (const std::exception &) {
            // Stopped for a search, or failed: the search reports its own.
        }
    }

signals:
    void found(quint64 ticket, const QList<QUuid> &ids);
    void failed(quint64 ticket, const QString &message);

private:
    // SQLite's virtual machine steps between two looks: a few rows, also
    // where each row's text is long (the look is one atomic read).
    static constexpr int progressSteps = 100;

    static int replaced(void *runner)
    {
        const auto *self = static_cast<const NoteSearchRunner *>(runner);
        return self->m_running < self->m_newest->load() ? 1 : 0;
    }

    std::unique_ptr<SqliteConnection> m_connection;
    NoteRowRepository m_rows;
    std::shared_ptr<std::atomic<quint64>> m_newest;
    quint64 m_running = 0;
};

NoteSearchWorker::NoteSearchWorker(const QString &storePath, QObject *parent)
    : QObject(parent)
{
    // The runner only ever searches, so this connection only reads.
    auto connection = std::make_unique<SqliteConnection>(storePath, false);
    // Reads go through a memory map of the whole store (SQLite caps it at
    // about 2 GB), so a search does not copy every page it scans into a cache
    // of its own: a one-letter query reads every note's folded text, and
    // copying the pages past a smaller map cost twice as much as the rest of
    // that scan. The mapped pages are the kernel's file cache, which reading
    // them any other way would fill just the same.
    connection->execute(QStringLiteral("PRAGMA mmap_size = 2147483648"));
    connection->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    m_handle = connection->handle();
    m_runner = new NoteSearchRunner(std::move(connection), m_newest);
    m_runner->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    connect(m_runner, &NoteSearchRunner::found, this, &NoteSearchWorker::found);
    connect(m_runner, &NoteSearchRunner::failed, this, &NoteSearchWorker::failed);
    m_thread.setObjectName(QStringLiteral("noteSearch"));
    m_thread.start();
    // After the window's own start-up work, not beside it.
    QTimer::singleShot(warmUpDelayMilliseconds, m_runner,
                       [runner = m_runner] { runner->warmUp(); });
}

NoteSearchWorker::~NoteSearchWorker()
{
    // A scan under way is given up rather than waited for.
    m_newest->store(std::numeric_limits<quint64>::max());
    sqlite3_interrupt(m_handle);
    m_thread.quit();
    m_thread.wait();
}

void NoteSearchWorker::search(quint64 ticket, const QString &query)
{
    m_newest->store(ticket);
    // A scan still reading for an older query stops at once: a one-letter
    // query reads every note, and its answer would only be dropped. The
    // connection lives until the thread has ended (see the destructor).
    sqlite3_interrupt(m_handle);
    QMetaObject::invokeMethod(m_runner,
                              [runner = m_runner, ticket, query] { runner->run(ticket, query); });
}

#include "NoteSearchWorker.moc"
