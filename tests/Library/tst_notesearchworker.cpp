#include "Library/NoteSearchWorker.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

// The search thread over a store whose notes are too long for the word
// index, so that a query of one or two letters reads every note's text: long
// enough that a newer query arrives while the older one is still reading.
class NoteSearchWorkerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryStore> m_store;
    QList<QUuid> m_withNeedle;

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        m_store = std::make_unique<TemporaryStore>();
        const QString filler = QStringLiteral("lorem ipsum dolor sit amet ").repeated(3800);
        SqliteTransaction transaction(m_store->db());
        for (int i = 0; i < 800; ++i) {
            const bool needle = i % 200 == 0;
            NoteEntity note = TemporaryStore::newNote(
                QStringLiteral("long %1").arg(i),
                filler + (needle ? QStringLiteral("kq") : QString()));
            note.insert(m_store->db());
            if (needle)
                m_withNeedle.append(note.id);
        }
        transaction.commit();
    }

    // Each query replaces the last before its answer: only the newest is
    // answered (the older ones are dropped or stopped, none fails), and its
    // answer is whole, also when the stop came as it began.
    void aReplacedSearchStopsAndTheNewestIsAnswered()
    {
        NoteSearchWorker worker(m_store->path());
        QSignalSpy found(&worker, &NoteSearchWorker::found);
        QSignalSpy failed(&worker, &NoteSearchWorker::failed);
        // A long read for a letter no note holds, replaced once it has
        // begun.
        worker.search(1, QStringLiteral("x"));
        QTest::qWait(2);
        worker.search(2, QStringLiteral("kq"));
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 20000);
        QCOMPARE(found.first().at(0).toULongLong(), 2ULL);
        QList<QUuid> ids = found.first().at(1).value<QList<QUuid>>();
        std::sort(ids.begin(), ids.end());
        QList<QUuid> expected = m_withNeedle;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(ids, expected);

        // A burst, each search stopping the one before at whatever point it
        // has reached.
        found.clear();
        for (quint64 ticket = 3; ticket < 40; ++ticket) {
            worker.search(ticket, ticket % 2 ? QStringLiteral("x") : QStringLiteral("kq"));
            QTest::qWait(int(ticket % 5));
        }
        worker.search(40, QStringLiteral("kq"));
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty() && found.last().at(0).toULongLong() == 40,
                                 20000);
        QCOMPARE(found.last().at(1).value<QList<QUuid>>().size(), m_withNeedle.size());
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
    }

    // Closing the store's list while a long scan runs (a new store, the
    // program ending) does not wait for the scan to finish.
    void aWorkerGoneDuringAScanDoesNotWaitForIt()
    {
        QElapsedTimer clock;
        qint64 wholeScan = 0;
        {
            NoteSearchWorker worker(m_store->path());
            QSignalSpy found(&worker, &NoteSearchWorker::found);
            clock.start();
            worker.search(1, QStringLiteral("x"));
            QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 20000);
            wholeScan = clock.elapsed();
        }
        qint64 closing = 0;
        {
            NoteSearchWorker worker(m_store->path());
            worker.search(1, QStringLiteral("x"));
            QTest::qWait(2);
            clock.start();
        }
        closing = clock.elapsed();
        QVERIFY2(closing * 2 < wholeScan,
                 qPrintable(QStringLiteral("closing took %1 ms, a whole scan %2 ms")
                                .arg(closing)
                                .arg(wholeScan)));
    }
};

QTEST_MAIN(NoteSearchWorkerTest)
#include "tst_notesearchworker.moc"
