#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteWriteQueue.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Support/NoteWriteQueueProbe.h"
#include "Support/OtherStoreWriter.h"
#include "Support/StdoutCapture.h"
#include "Support/TemporaryStore.h"

#include <QFile>
#include <QList>
#include <QSemaphore>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

using Result = NoteWriteQueue::Result;

// A save that writes `text` as the note's content, as it is.
NoteTextSave writeText(const Note &stored, const QString &text)
{
    Note note = stored;
    note.content = text;
    return {note, text, NoteTextSave::Source::asIs};
}


} // namespace

// The store's writer: one text per note waits, what the store refuses is
// kept and tried again, and nobody waits for it.
class NoteWriteQueueTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemporaryStore> store;
    QList<NoteWriteQueue::Outcome> outcomes;
    std::unique_ptr<NoteWriteQueue> queue;
    Note a;
    Note b;

    void makeQueue()
    {
        queue = std::make_unique<NoteWriteQueue>(
            store->db(), [this](const NoteWriteQueue::Outcome &o) { outcomes.append(o); });
        // Short pauses keep the retries quick; the lock's wait is what a
        // test needs it to be.
        NoteWriteQueueProbe::setWaits(*queue, 50, 10, 40);
    }

    QString storedText(const Note &note)
    {
        return NoteRepository(store->db()).fetchByID(note.id)->content;
    }

    bool waitForOutcome(Result result, const QUuid &id)
    {
        return QTest::qWaitFor(
            [&] {
                for (const NoteWriteQueue::Outcome &o : outcomes) {
                    if (o.result == result && o.noteID == id)
                        return true;
                }
                return false;
            },
            60000);
    }

private slots:
    void init()
    {
        store = std::make_unique<TemporaryStore>();
        NoteRepository repository(store->db());
        a = *repository.fetchByID(store->insertNote(QStringLiteral("a"), QStringLiteral("a")).id);
        b = *repository.fetchByID(store->insertNote(QStringLiteral("b"), QStringLiteral("b")).id);
        outcomes.clear();
        makeQueue();
    }
    void cleanup()
    {
        queue.reset();
        store.reset();
    }

    // A large note saved at every pause while the writer is busy: only its
    // newest text waits, so the queue holds one copy of it besides the one
    // being written, however many saves come.
    void onlyTheNewestTextOfANoteWaits()
    {
        QSemaphore entered;
        QSemaphore proceed;
        NoteWriteQueueProbe::setBeforeEachJob(*queue, [&] {
            entered.release();
            proceed.acquire();
        });
        const QString big(512 * 1024, u'x');
        // The test's own copy of each text: one the queue still holds is
        // shared with it.
        QStringList texts;
        const auto save = [&](const Note &note, int i) {
            texts.append(big + QString::number(i));
            queue->enqueue(quint64(i), writeText(note, texts.last()));
        };
        const auto heldTexts = [&texts] {
            return std::count_if(texts.begin(), texts.end(),
                                 [](const QString &text) { return !text.isDetached(); });
        };
        save(a, 0);
        QVERIFY(entered.tryAcquire(1, 60000));
        for (int i = 1; i <= 200; ++i)
            save(a, i);
        save(b, 201);
        QCOMPARE(NoteWriteQueueProbe::queuedCount(*queue), 2);
        QCOMPARE(heldTexts(), 3); // the one being written, a's newest, b's

        proceed.release(3);
        NoteWriteQueueProbe::finish(*queue);
        QCOMPARE(storedText(a), big + QStringLiteral("200"));
        QCOMPARE(storedText(b), big + QStringLiteral("201"));
        QCOMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes.at(0).number, quint64(0));
        for (const NoteWriteQueue::Outcome &o : outcomes)
            QCOMPARE(o.result, Result::stored);
    }

    // A write the store refuses is kept and tried again: by itself after a
    // pause, or at once with the next write of any note; a newer write of
    // the same note takes its place.
    void aRefusedWriteIsTriedAgain_data()
    {
        QTest::addColumn<bool>("byItself");
        QTest::addColumn<bool>("newerOfTheSameNote");
        QTest::newRow("after a pause") << true << false;
        QTest::newRow("with another note's write") << false << false;
        QTest::newRow("replaced by a newer write") << false << true;
    }
    void aRefusedWriteIsTriedAgain()
    {
        QFETCH(bool, byItself);
        QFETCH(bool, newerOfTheSameNote);
        std::atomic<bool> refuse = true;
        std::atomic<int> attempts = 0;
        NoteWriteQueueProbe::setBeforeEachJob(*queue, [&] {
            ++attempts;
            if (refuse)
                throw SqliteError(SQLITE_FULL, QStringLiteral("database or disk is full"));
        });
        if (!byItself)
            NoteWriteQueueProbe::setWaits(*queue, 50, 60 * 60 * 1000, 60 * 60 * 1000);
        queue->enqueue(1, writeText(a, QStringLiteral("typed")));
        QVERIFY(waitForOutcome(Result::notStored, a.id));
        QCOMPARE(*outcomes.first().error, QStringLiteral("database or disk is full"));
        QCOMPARE(storedText(a), QStringLiteral("a"));
        QVERIFY(NoteWriteQueueProbe::isBusy(*queue));
        QCOMPARE(NoteWriteQueueProbe::queuedCount(*queue), 0);

        refuse = false;
        if (newerOfTheSameNote)
            queue->enqueue(2, writeText(a, QStringLiteral("typed on")));
        else if (!byItself)
            queue->enqueue(2, writeText(b, QStringLiteral("b typed")));
        QVERIFY(waitForOutcome(Result::stored, a.id));
        NoteWriteQueueProbe::finish(*queue);
        QCOMPARE(storedText(a),
                 newerOfTheSameNote ? QStringLiteral("typed on") : QStringLiteral("typed"));
        QVERIFY(!NoteWriteQueueProbe::isBusy(*queue));
        // The refused write was not tried again once a newer one came.
        if (newerOfTheSameNote)
            QCOMPARE(attempts.load(), 2);
    }

    // Another program holds the store's write lock: the write waits a
    // while, is kept, and lands once the lock goes. Stopping the queue
    // ends even a long wait for the lock at once (a wait that did not end
    // would hold this test until it is stopped).
    void anotherWritersLockHoldsNoOne()
    {
        OtherStoreWriter other(store->path());
        queue->enqueue(1, writeText(a, QStringLiteral("typed under the lock")));
        QVERIFY(waitForOutcome(Result::notStored, a.id));
        QVERIFY(outcomes.first().error->contains(QStringLiteral("locked")));
        QVERIFY(other.holdsTheLock());
        other.release();
        QVERIFY(waitForOutcome(Result::stored, a.id));
        QCOMPARE(storedText(a), QStringLiteral("typed under the lock"));

        OtherStoreWriter again(store->path());
        NoteWriteQueueProbe::setWaits(*queue, 60 * 60 * 1000, 10, 40);
        QSemaphore entered;
        NoteWriteQueueProbe::setBeforeEachJob(*queue, [&] { entered.release(); });
        queue->enqueue(2, writeText(b, QStringLiteral("lost at the end")));
        QVERIFY(entered.tryAcquire(1, 60000));
        StdoutCapture out;
        queue.reset();
        QVERIFY(again.holdsTheLock());
        QVERIFY(out.text().contains(QStringLiteral("Error saving note: ")));
        again.release();
        QCOMPARE(storedText(b), QStringLiteral("b"));
    }

    // Stopping while another program holds the lock: every write not
    // stored is tried once more, all of them waiting for the lock until
    // one deadline, so the end takes no longer with more of them; each is
    // handed back as lost.
    void theLastRoundWaitsOnceForAllWrites_data()
    {
        QTest::addColumn<int>("notes");
        QTest::newRow("one note") << 1;
        QTest::newRow("forty notes") << 40;
    }
    void theLastRoundWaitsOnceForAllWrites()
    {
        QFETCH(int, notes);
        QList<Note> written;
        for (int i = 0; i < notes; ++i)
            written.append(*NoteRepository(store->db())
                                .fetchByID(store->insertNote(QStringLiteral("n"), {}).id));
        OtherStoreWriter other(store->path());
        NoteWriteQueueProbe::setWaits(*queue, 0, 60 * 60 * 1000, 60 * 60 * 1000);
        for (int i = 0; i < notes; ++i)
            queue->enqueue(quint64(i + 1), writeText(written[i], QStringLiteral("x")));
        NoteWriteQueueProbe::finish(*queue);

        std::mutex mutex;
        QList<NoteWriteQueue::Clock::time_point> limits;
        NoteWriteQueueProbe::setLockWaitObserver(
            *queue, [&](NoteWriteQueue::Clock::time_point limit, bool stopping) {
                const std::lock_guard lock(mutex);
                if (stopping)
                    limits.append(limit);
            });
        const NoteWriteQueue::Clock::time_point asked = NoteWriteQueue::Clock::now();
        const std::vector<NoteWriteQueue::Dropped> dropped = queue->stop();
        QCOMPARE(int(dropped.size()), notes);
        QCOMPARE(limits.size(), notes);
        for (const NoteWriteQueue::Clock::time_point limit : std::as_const(limits))
            QVERIFY(limit == limits.first());
        QVERIFY(limits.first() >=
                asked + std::chrono::milliseconds(NoteWriteQueue::stoppingBusyMilliseconds));
        QVERIFY(other.holdsTheLock());
        QList<QUuid> ids;
        for (const NoteWriteQueue::Dropped &write : dropped) {
            ids.append(write.noteID);
            QVERIFY(write.error.contains(QStringLiteral("locked")));
        }
        for (const Note &note : std::as_const(written))
            QCOMPARE(ids.count(note.id), 1);
        QVERIFY(queue->stop().empty());
    }

    // The file at the store's path is no longer the store the program
    // opened: nothing counts as stored, and the write is kept for when
    // the store is back in its place.
    void aStoreRemovedOrReplacedTakesNothing_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("removed") << false;
        QTest::newRow("replaced by another file") << true;
    }
    void aStoreRemovedOrReplacedTakesNothing()
    {
        QFETCH(bool, replaced);
        queue->enqueue(1, writeText(a, QStringLiteral("stored")));
        NoteWriteQueueProbe::finish(*queue);
        QCOMPARE(outcomes.last().result, Result::stored);
        outcomes.clear();

        const QByteArray path = QFile::encodeName(store->path());
        const QByteArray kept = path + ".kept";
        QCOMPARE(::rename(path.constData(), kept.constData()), 0);
        if (replaced) {
            QFile other(store->path());
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("not the store");
        }
        queue->enqueue(2, writeText(a, QStringLiteral("typed after it went")));
        QVERIFY(waitForOutcome(Result::storeReplaced, a.id));
        QVERIFY(NoteWriteQueueProbe::isBusy(*queue));

        // Back in its place: the kept write lands in it.
        QCOMPARE(::rename(kept.constData(), path.constData()), 0);
        QVERIFY(waitForOutcome(Result::stored, a.id));
        QCOMPARE(outcomes.last().number, quint64(2));
        QCOMPARE(outcomes.first().result, Result::storeReplaced);
        NoteWriteQueueProbe::finish(*queue);
        QCOMPARE(storedText(a), QStringLiteral("typed after it went"));
    }

    // A note deleted meanwhile is not written, and not tried again.
    void aWriteOfADeletedNoteIsDropped()
    {
        NoteRepository(store->db()).deleteNote(a.id);
        queue->enqueue(1, writeText(a, QStringLiteral("typed")));
        QVERIFY(waitForOutcome(Result::noteGone, a.id));
        NoteWriteQueueProbe::finish(*queue);
        QVERIFY(!NoteWriteQueueProbe::isBusy(*queue));
        QCOMPARE(outcomes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(NoteWriteQueueTest)
#include "tst_notewritequeue.moc"
