#pragma once

#include "Base/NewestRequestThread.h"
#include "Library/SidebarReadRequest.h"
#include "Library/SidebarReading.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SidebarReadRunner;

// Reads what the sidebar shows (the counts, the tag tree of the live notes,
// the folder tree with its counts) on a thread of its own, over a read-only
// connection of its own, so that the window's thread never reads the store
// again after a save: the notes are written by another connection, after
// whose commits every connection reads its pages anew, and a large store
// takes a while to read and a tree of many thousands of tags a while to
// build. Each read carries what it asks for (SidebarReadRequest) and gets a
// number; the answer comes back with that number (on the caller's thread),
// and only the newest read's does. A part the store has not changed since
// the caller's mark for it is not read again, and a tree equal to the one
// shown is not handed back; one that differs comes with what changed from
// the one shown, found here. Reads still queued behind a newer one are
// skipped: the caller asks the newer one for their parts as well.
class SidebarReadWorker : public QObject
{
    Q_OBJECT
public:
    // Opens the connection; throws SqliteError when it cannot.
    explicit SidebarReadWorker(const QString &storePath, QObject *parent = nullptr);
    // A read under way is finished first; its answer is dropped.
    ~SidebarReadWorker() override;

    // Returns the read's number, which done() carries.
    quint64 read(const SidebarReadRequest &request);
    // The newest read's number, and whether its answer is still to come.
    quint64 newest() const { return m_thread.newest(); }
    bool isReading() const { return m_thread.isAwaiting(); }
    // No read asked for so far is answered.
    void dropAnswers() { m_thread.dropAnswers(); }
    // Lets the worker's thread free a tree the caller no longer needs: a
    // large one takes a while to take apart.
    void release(QList<Tag> tree);
    // For tests: runs on the worker's thread after each read, before its
    // answer is handed back, with the connection it read through. Set while
    // no read is under way.
    void setAfterEachRead(std::function<void(SqliteConnection &)> hook);

signals:
    void done(quint64 ticket, const SidebarReading &reading);

private:
    // Tests wait for the worker's thread through this one seam.
    friend class SidebarProbe;

    NewestRequestThread<SidebarReadRunner> m_thread;
};
