#pragma once

#include "Store/Sqlite/SqliteBusyWait.h"

#include <chrono>
#include <functional>
#include <optional>

// How an import waits for another program's write lock: each attempt waits
// no longer than the window's other actions do, the pause between attempts
// (when the window's events go on) grows with each refusal, and a lock that
// keeps the run out for too long ends the wait.
class ImportLockWait
{
public:
    using Clock = std::chrono::steady_clock;

    struct Waits
    {
        // How long one attempt waits for the lock before it is refused.
        int attemptMilliseconds = SqliteBusyWait::windowMilliseconds;
        // The pause before the next attempt; each refusal doubles it, up
        // to the longest.
        int firstPauseMilliseconds = 250;
        int longestPauseMilliseconds = 2000;
        // How long the lock may keep the run from storing anything.
        int longestMilliseconds = 30000;
    };

    const Waits &waits() const { return m_waits; }
    void setWaits(const Waits &waits) { m_waits = waits; }
    void setClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

    // An attempt was refused: the pause before the next one, or none once
    // the lock has kept the run out for the longest wait.
    std::optional<int> refused();
    // An attempt got the lock: a later refusal begins a new wait.
    void gotIn() { m_since.reset(); }
    // Whether the last attempt was refused.
    bool isWaiting() const { return m_since.has_value(); }

private:
    Waits m_waits;
    std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
    // When the first attempt since the last one that got in was refused.
    std::optional<Clock::time_point> m_since;
    int m_pause = 0;
};
