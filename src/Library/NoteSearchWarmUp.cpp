#include "Library/NoteSearchWarmUp.h"

#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteConnection.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace {

// SQLite's virtual machine steps between two looks at the stop flag.
constexpr int progressSteps = 1000;

} // namespace

NoteSearchWarmUp::NoteSearchWarmUp(SqliteConnection &connection, std::chrono::milliseconds delay,
                                   std::function<void()> finished)
    : m_connection(connection)
    , m_delay(delay)
    , m_finished(std::move(finished))
    , m_thread(QThread::create([this] { read(); }))
{
    m_thread->setObjectName(QStringLiteral("noteSearchWarmUp"));
    m_thread->start();
}

NoteSearchWarmUp::~NoteSearchWarmUp()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // The progress handler also stops a read the interruption missed (one
    // between two statements).
    sqlite3_interrupt(m_connection.handle());
    m_thread->wait();
}

void NoteSearchWarmUp::read()
{
    // Ten steps nicer than the program (for this thread alone on Linux):
    // start-up and searches keep their cores, and on a busy machine the
    // reads still end within seconds, which at the idle class they might
    // never do.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(nice + 10, 19));
    if (!waitForTurn())
        return;
    sqlite3_progress_handler(m_connection.handle(), progressSteps, &stopped, this);
    try {
        NoteRowRepository rows(m_connection);
        // Every note's folded text, for a character no query holds.
        rows.searchIDs(QStringLiteral("\u0001"));
        // The list's index over the notes a search lists, live and archived.
        rows.fetchIDs(SidebarFilter::allNotes(), SortOption::modifiedDate);
        rows.fetchIDs(SidebarFilter::archived(), SortOption::modifiedDate);
    } catch (const std::exception &) {
        // Stopped, or failed: a search through this connection reports its
        // own failures.
    }
    sqlite3_progress_handler(m_connection.handle(), 0, nullptr, nullptr);
    if (!m_stop)
        m_finished();
}

void NoteSearchWarmUp::startNow()
{
    {
        const std::lock_guard lock(m_mutex);
        m_startNow = true;
    }
    m_changed.notify_all();
}

bool NoteSearchWarmUp::waitForTurn()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, m_delay, [this] { return m_stop || m_startNow; });
    return !m_stop;
}

int NoteSearchWarmUp::stopped(void *warmUp)
{
    return static_cast<const NoteSearchWarmUp *>(warmUp)->m_stop ? 1 : 0;
}
