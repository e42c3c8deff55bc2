#pragma once

#include "Base/AppError.h"
#include "Base/Log.h"
#include "Store/Sqlite/SqliteBusyWait.h"
#include "Store/Sqlite/StoreFailureReason.h"

#include <QString>

#include <optional>
#include <utility>

class SqliteConnection;

// The window's calls into the store, made one way: a call that fails logs
// its line (the caller's prefix and the store's message) and keeps why,
// for the user; a change the window asked for waits only briefly for
// another program's write lock and keeps its refusal until it is told.
class WindowStoreCalls
{
public:
    // Runs `operation`; false when it threw, after logging and keeping
    // why (lastFailure()).
    template <typename Operation>
    bool run(const char *errorPrefix, Operation &&operation)
    {
        try {
            std::forward<Operation>(operation)();
            return true;
        } catch (const AppError &error) {
            Log::line(QString::fromUtf8(errorPrefix) + error.message());
            m_lastFailure = StoreFailureReason::of(error);
        }
        return false;
    }

    // run() for a change the window asked for on `connection`: another
    // program's write lock refuses it within
    // SqliteBusyWait::windowMilliseconds instead of holding the window,
    // and a refusal is kept for takeRefusal().
    template <typename Operation>
    bool change(SqliteConnection &connection, const char *errorPrefix, Operation &&operation)
    {
        m_refusal.reset();
        const SqliteBusyWait shortWait(connection, SqliteBusyWait::windowMilliseconds);
        if (run(errorPrefix, std::forward<Operation>(operation)))
            return true;
        m_refusal = m_lastFailure;
        return false;
    }

    // Why the last call that failed was refused.
    StoreFailureReason::Cause lastFailure() const { return m_lastFailure; }
    // Why the store refused the last change, once: none when it took it.
    std::optional<StoreFailureReason::Cause> takeRefusal() { return std::exchange(m_refusal, {}); }

private:
    StoreFailureReason::Cause m_lastFailure = StoreFailureReason::Cause::other;
    std::optional<StoreFailureReason::Cause> m_refusal;
};
