#pragma once

#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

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
    // Stops the reads and returns once the thread has ended.
    ~NoteSearchWarmUp();
    NoteSearchWarmUp(const NoteSearchWarmUp &) = delete;
    NoteSearchWarmUp &operator=(const NoteSearchWarmUp &) = delete;

    // While one lives, warm-ups wait before they read (one being destroyed
    // stops waiting). Lets a caller search while a map is still cold.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

private:
    void read();
    // False when stopped meanwhile.
    bool waitForTurn();
    static int stopped(void *warmUp);

    std::atomic<bool> m_stop = false;
    SqliteConnection &m_connection;
    std::chrono::milliseconds m_delay;
    std::function<void()> m_finished;
    std::unique_ptr<QThread> m_thread;
};
