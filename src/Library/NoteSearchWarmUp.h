#pragma once

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class SqliteConnection;

// Reads once, through one connection, what a search that reads every note
// reads, on a thread of its own at a low priority, so that it takes mostly
// cores nothing else wants, after a delay the caller chooses. Afterwards that connection's memory map of the
// store holds those pages: the first touch of each mapped page is what
// makes a first one-letter search slow (several times a search through
// SQLite's own reads), so a caller searches another way until this ends.
class NoteSearchWarmUp
{
public:
    // Starts reading after `delay`. The connection is this object's until
    // `finished` is called (on this object's thread); when the reads are
    // stopped, it is not called.
    NoteSearchWarmUp(SqliteConnection &connection, std::chrono::milliseconds delay,
                     std::function<void()> finished);
    // Stops the reads, or the wait for them, and returns once the thread
    // has ended.
    ~NoteSearchWarmUp();
    NoteSearchWarmUp(const NoteSearchWarmUp &) = delete;
    NoteSearchWarmUp &operator=(const NoteSearchWarmUp &) = delete;

    // Ends the delay: the reads begin now.
    void startNow();

private:
    void read();
    // False when stopped meanwhile.
    bool waitForTurn();
    static int stopped(void *warmUp);

    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    // Signalled when the delay is ended early and when the reads stop.
    std::condition_variable m_changed;
    bool m_startNow = false;
    SqliteConnection &m_connection;
    std::chrono::milliseconds m_delay;
    std::function<void()> m_finished;
    std::unique_ptr<QThread> m_thread;
};
