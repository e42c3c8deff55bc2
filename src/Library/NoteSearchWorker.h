#pragma once

#include "Base/NewestRequestThread.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>

class NoteSearchRunner;
class NoteSearchWarmUp;
struct NoteSearchState;
class SqliteConnection;
struct sqlite3;

// Runs the notes list's searches on a thread of their own, over read-only
// connections to the same store, so that typing in the search field never
// waits for a scan of every note. Each search gets a number; the answer
// comes back with it (on the caller's thread), and only the newest
// search's answer does.
//
// A query of one or two letters reads every note's text. Once warm, a
// memory map of the whole store reads it fastest, but touching its pages
// for the first time costs several times more than SQLite's own reads: so
// such queries read through the map only once a warm-up has touched them,
// and through the plain connection before. The warm-up begins once
// start-up is done (its page faults slowed the window's own first reads of
// the store) and runs at a low priority. Longer queries read a few pages of
// the index and always go through the plain connection, which pays no
// first touch for them.
//
// Even so a broad query reads every note, so its first rows come ahead:
// the notes are read in the answer's order until a few screens of them
// match, which takes a few hundred reads, and that head of the answer is
// sent before the whole of it.
class NoteSearchWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds afterStartUp{2000};

    // How much of a broad query's answer comes ahead: at most `rows` notes,
    // found among at most `reads` notes read in the answer's order.
    struct Head
    {
        int rows;
        int reads;
    };
    // A few screens, found in a few milliseconds when most notes match.
    static constexpr Head firstScreens{200, 2000};

    // Opens the connections and begins the warm-up after `warmUpDelay`;
    // throws SqliteError when a connection cannot be opened.
    explicit NoteSearchWorker(const QString &storePath,
                              std::chrono::milliseconds warmUpDelay = afterStartUp,
                              Head head = firstScreens, QObject *parent = nullptr);
    ~NoteSearchWorker() override;

    // Queues the search, and stops the one under way: found() or failed()
    // answers the newest one asked for, an older one goes unanswered.
    // Returns the search's number.
    quint64 search(const QString &query);
    // The newest search's number.
    quint64 newest() const { return m_thread.newest(); }
    // Whether the newest search is still to be answered: until found(),
    // and also after failed(), which leaves it unanswered.
    bool isSearching() const { return m_thread.isAwaiting(); }
    // No search asked for so far is answered; one under way stops.
    void dropAnswers() { m_thread.dropAnswers(); }
    // Begins the warm-up now instead of after its delay.
    void warmUpNow();
    // For tests: runs on the search thread after each search, with the
    // connection it read through. Set while no search is under way.
    void setAfterEachSearch(std::function<void(SqliteConnection &)> hook);

signals:
    // The first notes of the answer, in its order, when they come ahead of
    // it; found() with the same ticket follows unless a newer search stops
    // it. Never sent after that ticket's found().
    void foundHead(quint64 ticket, const QList<QUuid> &ids);
    void found(quint64 ticket, const QList<QUuid> &ids);
    void failed(quint64 ticket, const QString &message);
    // The warm-up has ended: queries that read every note now go through
    // the map.
    void warmedUp();

private:
    // Both live until the threads have ended.
    std::unique_ptr<SqliteConnection> m_plain;
    std::unique_ptr<SqliteConnection> m_mapped;
    std::unique_ptr<NoteSearchState> m_state;
    NewestRequestThread<NoteSearchRunner> m_thread;
    std::unique_ptr<NoteSearchWarmUp> m_warmUp;
};
