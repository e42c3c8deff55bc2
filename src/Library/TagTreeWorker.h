#pragma once

#include "Store/Model/Tag.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class SqliteConnection;
class TagTreeRunner;

// Reads the live notes' tag paths and builds the sidebar's tag tree on a
// thread of its own, over a read-only connection of its own, so that a note
// naming many thousands of tags never holds the window while the tree is
// read and built. Each read carries a number the caller chose and the tree
// the caller shows; the answer comes back with that number (on the caller's
// thread), saying whether the tree differs from the one shown. Reads still
// queued behind a newer one are skipped.
class TagTreeWorker : public QObject
{
    Q_OBJECT
public:
    // Opens the connection; throws SqliteError when it cannot.
    explicit TagTreeWorker(const QString &storePath, QObject *parent = nullptr);
    // A read under way is finished first; its answer is dropped.
    ~TagTreeWorker() override;

    void read(quint64 ticket, const QList<Tag> &shown);
    // Lets the worker's thread free a tree the caller no longer needs: a
    // large one takes a while to take apart.
    void release(QList<Tag> tree);
    // For tests: runs on the worker's thread after each tree is built,
    // before it is handed back, with the connection it read through. Set
    // while no read is under way.
    void setAfterEachRead(std::function<void(SqliteConnection &)> hook);

signals:
    // `changed` is false when the tree equals the one shown with the read.
    void built(quint64 ticket, bool changed, const QList<Tag> &tree);
    void failed(quint64 ticket, const QString &message);

private:
    QThread m_thread;
    TagTreeRunner *m_runner = nullptr;
    std::shared_ptr<std::atomic<quint64>> m_newest = std::make_shared<std::atomic<quint64>>(0);
};
