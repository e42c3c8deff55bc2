#pragma once

#include <QtGlobal>

#include <atomic>

// What the files an import has read ahead hold until their notes are
// stored: counted by the threads that read them, given back by the window's
// thread as it stores them. Safe on any thread.
class ReadAheadBudget
{
public:
    explicit ReadAheadBudget(qint64 limit)
        : m_limit(limit)
    {
    }

    qint64 limit() const { return m_limit; }
    qint64 held() const { return m_held.load(); }
    // The most held at once so far.
    qint64 peak() const { return m_peak.load(); }

    // Counts bytes that are held whatever the limit (the text of the file
    // being read: one file is always read).
    void add(qint64 bytes);
    // Counts bytes only when they fit within the limit beside what is held;
    // false, with nothing counted, when they do not.
    bool reserve(qint64 bytes);
    void release(qint64 bytes) { m_held.fetch_sub(bytes); }

private:
    void notePeak(qint64 held);

    const qint64 m_limit;
    std::atomic<qint64> m_held{0};
    std::atomic<qint64> m_peak{0};
};
