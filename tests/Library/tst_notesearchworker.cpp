#include "Library/NoteSearchWarmUp.h"
#include "Library/NoteSearchWorker.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

// The search thread over a store whose notes are too long for the word
// index, so that a query of one or two letters reads every note's text: long
// enough that a newer query arrives while the older one is still reading.
// A second, small store mixes short notes (some archived, trashed or
// pinned, several of equal times) with two of those long ones.
class NoteSearchWorkerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryStore> m_store;
    std::unique_ptr<TemporaryStore> m_mixed;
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

        m_mixed = std::make_unique<TemporaryStore>();
        const QDateTime sameTime = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < 14; ++i) {
            NoteEntity note = TemporaryStore::newNote(
                QStringLiteral("Krótka %1").arg(i),
                i >= 12  ? filler + QStringLiteral("kv")
                : i % 2 ? QStringLiteral("Kv ŻÓŁW %1").arg(i)
                        : QStringLiteral("kawa %1").arg(i));
            note.modifiedAt = i < 6 ? sameTime : sameTime.addSecs(i);
            note.isPinned = i == 3;
            note.isArchived = i % 4 == 1;
            note.isTrashed = i % 5 == 2;
            note.insert(m_mixed->db());
        }
    }

    // Until the warm-up has read the store, searches read it another way:
    // a search is answered while the warm-up waits, and every query gets
    // the same notes in the same order before and after it, as the store's
    // own search lists them.
    void searchesAreAnsweredAlikeBeforeAndAfterTheWarmUp_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("one letter") << QStringLiteral("k") << true;
        QTest::newRow("two letters") << QStringLiteral("kV") << true;
        QTest::newRow("a letter no note holds") << QStringLiteral("x") << false;
        QTest::newRow("a word from the index, folded") << QStringLiteral("żółw") << true;
        QTest::newRow("a word only long notes hold") << QStringLiteral("lorem") << true;
        QTest::newRow("empty") << QString() << false;
    }

    void searchesAreAnsweredAlikeBeforeAndAfterTheWarmUp()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        const QList<QUuid> expected = NoteRowRepository(m_mixed->db()).searchIDs(query);
        QCOMPARE(!expected.isEmpty(), matches);
        auto hold = std::make_unique<NoteSearchWarmUp::Hold>();
        // A head too small to read the whole store: the whole answer is
        // searched for on either connection.
        NoteSearchWorker worker(m_mixed->path(), std::chrono::milliseconds(0), {2, 3});
        QSignalSpy found(&worker, &NoteSearchWorker::found);
        QSignalSpy warmedUp(&worker, &NoteSearchWorker::warmedUp);

        worker.search(1, query);
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 20000);
        QCOMPARE(found.first().at(1).value<QList<QUuid>>(), expected);
        QVERIFY(warmedUp.isEmpty());

        hold.reset();
        QVERIFY(warmedUp.wait(20000));
        worker.search(2, query);
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 2, 20000);
        QCOMPARE(found.last().at(0).toULongLong(), 2ULL);
        QCOMPARE(found.last().at(1).value<QList<QUuid>>(), expected);
    }

    // A broad query's first notes come ahead of the whole answer, as the
    // start of it, unless they already are the whole answer (the store was
    // read through) or are none; a query the word index answers comes whole.
    void theHeadOfAnAnswerComesFirst_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("headRows");
        QTest::newRow("a head of three") << QStringLiteral("k") << 3 << 100 << 3;
        QTest::newRow("the reads end first") << QStringLiteral("kv") << 100 << 4 << 3;
        QTest::newRow("the store read through") << QStringLiteral("k") << 200 << 2000 << 0;
        QTest::newRow("nothing in the notes read") << QStringLiteral("aw") << 100 << 1 << 0;
        QTest::newRow("a word from the index") << QStringLiteral("kawa") << 1 << 100 << 0;
    }
    void theHeadOfAnAnswerComesFirst()
    {
        QFETCH(QString, query);
        QFETCH(int, rows);
        QFETCH(int, reads);
        QFETCH(int, headRows);
        const QList<QUuid> expected = NoteRowRepository(m_mixed->db()).searchIDs(query);
        NoteSearchWorker worker(m_mixed->path(), NoteSearchWorker::afterStartUp, {rows, reads});
        QList<std::pair<bool, QList<QUuid>>> answers;
        connect(&worker, &NoteSearchWorker::foundHead, this,
                [&](quint64, const QList<QUuid> &ids) { answers.append({false, ids}); });
        connect(&worker, &NoteSearchWorker::found, this,
                [&](quint64, const QList<QUuid> &ids) { answers.append({true, ids}); });

        worker.search(1, query);
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty() && answers.last().first, 20000);
        QCOMPARE(answers.size(), headRows > 0 ? 2 : 1);
        if (headRows > 0) {
            QVERIFY(!answers.first().first);
            QCOMPARE(answers.first().second, expected.mid(0, headRows));
        }
        QCOMPARE(answers.last().second, expected);
    }

    // A list closed while its warm-up is held or reads does not wait for it
    // (a warm-up left waiting would hold the close forever).
    void aWorkerGoneBeforeItsWarmUpEndsClosesAtOnce()
    {
        {
            NoteSearchWarmUp::Hold hold;
            NoteSearchWorker worker(m_mixed->path(), std::chrono::milliseconds(0));
            worker.search(1, QStringLiteral("k"));
        }
        {
            NoteSearchWorker worker(m_store->path(), std::chrono::milliseconds(0));
            QTest::qWait(2);
        }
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
