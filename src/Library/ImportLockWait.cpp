/*
 * Paces refused lock attempts: the pauses double from the first up to a cap, until the longest
 * wait has passed.
 */
#include "Library/ImportLockWait.h"

#include <algorithm>

std::optional<int> ImportLockWait::refused()
{
    const Clock::time_point now = m_clock();
    if (!m_since) {
        m_since = now;
        m_pause = m_waits.firstPauseMilliseconds;
    }
    if (now - *m_since >= std::chrono::milliseconds(m_waits.longestMilliseconds))
        return std::nullopt;
    const int pause = m_pause;
    // With the default waits the pauses run 250, 500, 1000, 2000, 2000 ms.
    m_pause = std::min(m_pause * 2, m_waits.longestPauseMilliseconds);
    return pause;
}
