/*
 * Tracks the held total with lock-free atomics: add counts the bytes unconditionally, reserve
 * retries a compare-exchange until the new sum fits the limit, and both raise the peak.
 */
#include "Library/ReadAheadBudget.h"

void ReadAheadBudget::add(qint64 bytes)
{
    notePeak(m_held.fetch_add(bytes) + bytes);
}

bool ReadAheadBudget::reserve(qint64 bytes)
{
    qint64 held = m_held.load();
    do {
        if (held + bytes > m_limit)
            return false;
    } while (!m_held.compare_exchange_weak(held, held + bytes));
    notePeak(held + bytes);
    return true;
}

void ReadAheadBudget::notePeak(qint64 held)
{
    qint64 highest = m_peak.load();
    while (held > highest && !m_peak.compare_exchange_weak(highest, held)) {
    }
}
