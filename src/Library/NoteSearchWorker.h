#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <memory>

class NoteSearchRunner;
struct sqlite3;

// Runs the notes list's searches on a thread of their own, over a second,
// read-only connection to the same store, so that typing in the search
// field never waits for a scan of every note. Each search carries a number
// the caller chose; the answer comes back with it (on the caller's thread),
// so that an answer to an older query can be told apart and dropped.
class NoteSearchWorker : public QObject
{
    Q_OBJECT
public:
    // Opens the second connection; throws SqliteError when it cannot.
    explicit NoteSearchWorker(const QString &storePath, QObject *parent = nullptr);
    ~NoteSearchWorker() override;

    // Queues the search, and stops the one under way: found() or failed()
    // answers the newest one asked for; an older one may go unanswered.
    void search(quint64 ticket, const QString &query);

signals:
    void found(quint64 ticket, const QList<QUuid> &ids);
    void failed(quint64 ticket, const QString &message);

private:
    QThread m_thread;
    NoteSearchRunner *m_runner = nullptr;
    // The runner's connection, for interrupting it from this thread.
    sqlite3 *m_handle = nullptr;
    // The newest ticket asked for: older ones still queued are skipped.
    std::shared_ptr<std::atomic<quint64>> m_newest = std::make_shared<std::atomic<quint64>>(0);
};
