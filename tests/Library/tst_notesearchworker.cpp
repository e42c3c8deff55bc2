#include "Library/NoteSearchWarmUp.h"
#include "Library/NoteSearchWorker.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"
#include "Support/WriteAttempt.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// Makes the next scan through a connection one that never ends by itself:
// it takes the place of the search's qf_contains(), and its first call
// keeps reading (a small query at a time, on the same connection, so the
// connection's progress handler and interruptions reach it) until a stop
// reaches the connection, or for at most 20 seconds. Later calls match
// as the store's own function does.
class EndlessScan
{
public:
    // Call on the connection's thread, while it runs no statement.
    bool install(SqliteConnection &connection)
    {
        return sqlite3_create_function_v2(connection.handle(), "qf_contains", 2, SQLITE_UTF8, this,
                                          &EndlessScan::contains, nullptr, nullptr,
                                          nullptr) == SQLITE_OK;
    }

    // Released when the scan has begun.
    QSemaphore started;
    // Whether a stop ended it (rather than the 20 seconds).
    std::atomic<bool> stopped = false;

private:
    static void contains(sqlite3_context *context, int, sqlite3_value **arguments)
    {
        auto *self = static_cast<EndlessScan *>(sqlite3_user_data(context));
        if (!self->m_begun.exchange(true)) {
            self->started.release();
            const QDeadlineTimer deadline(20000);
            while (!self->stopped && !deadline.hasExpired()) {
                self->stopped = sqlite3_exec(sqlite3_context_db_handle(context),
                                             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                                             "SELECT x + 1 FROM n WHERE x < 10000) "
                                             "SELECT count(*) FROM n",
                                             nullptr, nullptr, nullptr) == SQLITE_INTERRUPT;
            }
            sqlite3_result_int(context, 0);
            return;
        }
        const void *text = sqlite3_value_text(arguments[0]);
        const int textSize = sqlite3_value_bytes(arguments[0]);
        const void *part = sqlite3_value_text(arguments[1]);
        const int partSize = sqlite3_value_bytes(arguments[1]);
        sqlite3_result_int(
            context,
            partSize == 0 ||
                (text && part && memmem(text, size_t(textSize), part, size_t(partSize))));
    }

    std::atomic<bool> m_begun = false;
};

// A warm-up delay no test reaches: the warm-up waits until told to begin.
constexpr std::chrono::hours untilToldToBegin{24};

// A worker whose plain connection's next scan never ends by itself: the
// connection is reached after a first search. The warm-up waits
// meanwhile, so every search reads through that connection.
struct WorkerWithEndlessScan
{
    explicit WorkerWithEndlessScan(const QString &storePath)
        : worker(std::make_unique<NoteSearchWorker>(storePath, untilToldToBegin))
    {
    }

    // False when the first search did not come back.
    bool arm()
    {
        worker->setAfterEachSearch([this](SqliteConnection &connection) {
            m_installed = scan.install(connection);
            m_armed.release();
        });
        QSignalSpy found(worker.get(), &NoteSearchWorker::found);
        worker->search(QStringLiteral("lorem"));
        if (!m_armed.tryAcquire(1, 20000) || !found.wait(20000))
            return false;
        worker->setAfterEachSearch({});
        return m_installed;
    }

    EndlessScan scan;
    QSemaphore m_armed;
    bool m_installed = false;
    // Goes first, before what its thread uses.
    std::unique_ptr<NoteSearchWorker> worker;
};

} // namespace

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
        // A head too small to read the whole store: the whole answer is
        // searched for on either connection.
        NoteSearchWorker worker(m_mixed->path(), untilToldToBegin, {2, 3});
        QSignalSpy found(&worker, &NoteSearchWorker::found);
        QSignalSpy warmedUp(&worker, &NoteSearchWorker::warmedUp);

        worker.search(query);
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 20000);
        QCOMPARE(found.first().at(1).value<QList<QUuid>>(), expected);
        QVERIFY(warmedUp.isEmpty());

        worker.warmUpNow();
        QVERIFY(warmedUp.wait(20000));
        const quint64 second = worker.search(query);
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 2, 20000);
        QCOMPARE(found.last().at(0).toULongLong(), second);
        QCOMPARE(found.last().at(1).value<QList<QUuid>>(), expected);
    }

    // Both connections a search reads through, the plain one and the
    // mapped one once warm, refuse every write, and a search finds notes
    // stored after the worker opened them.
    void searchesReadThroughConnectionsThatCannotWrite()
    {
        TemporaryStore store;
        store.insertNote(QStringLiteral("kawa"), QStringLiteral("kawa"));
        NoteSearchWorker worker(store.path(), untilToldToBegin);
        QList<sqlite3 *> connections;
        QList<int> writes;
        QSemaphore searched;
        worker.setAfterEachSearch([&](SqliteConnection &connection) {
            connections.append(connection.isReadOnly() ? connection.handle() : nullptr);
            writes.append(attemptWrite(connection));
            searched.release();
        });
        QSignalSpy found(&worker, &NoteSearchWorker::found);
        QSignalSpy warmedUp(&worker, &NoteSearchWorker::warmedUp);

        const NoteEntity first = store.insertNote(QStringLiteral("first"), QStringLiteral("kq"));
        worker.search(QStringLiteral("kq"));
        QVERIFY(searched.tryAcquire(1, 20000));
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 20000);
        QCOMPARE(found.last().at(1).value<QList<QUuid>>(), QList<QUuid>({first.id}));

        worker.warmUpNow();
        QVERIFY(warmedUp.wait(20000));
        const NoteEntity second = store.insertNote(QStringLiteral("second"), QStringLiteral("kq"));
        worker.search(QStringLiteral("kq"));
        QVERIFY(searched.tryAcquire(1, 20000));
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 2, 20000);
        QCOMPARE(found.last().at(1).value<QList<QUuid>>().size(), 2);
        QVERIFY(found.last().at(1).value<QList<QUuid>>().contains(second.id));

        QCOMPARE(connections.size(), 2);
        QVERIFY(connections.first() && connections.last());
        QVERIFY(connections.first() != connections.last());
        QCOMPARE(writes, QList<int>({SQLITE_READONLY, SQLITE_READONLY}));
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

        worker.search(query);
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty() && answers.last().first, 20000);
        QCOMPARE(answers.size(), headRows > 0 ? 2 : 1);
        if (headRows > 0) {
            QVERIFY(!answers.first().first);
            QCOMPARE(answers.first().second, expected.mid(0, headRows));
        }
        QCOMPARE(answers.last().second, expected);
    }

    // A warm-up stops when it goes, whether it still waits for its turn
    // (one left waiting would hold a list's close forever) or reads: it
    // never says it is done, and a read under way is stopped, not finished.
    void aWarmUpGoneStopsWithoutFinishing_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("waiting for its turn") << true;
        QTest::newRow("reading") << false;
    }
    void aWarmUpGoneStopsWithoutFinishing()
    {
        QFETCH(bool, held);
        SqliteConnection connection(m_mixed->path(), SqliteConnection::Access::readOnly);
        EndlessScan scan;
        QVERIFY(scan.install(connection));
        std::atomic<bool> finished = false;
        {
            NoteSearchWarmUp warmUp(connection,
                                    held ? std::chrono::milliseconds(untilToldToBegin)
                                         : std::chrono::milliseconds(0),
                                    [&finished] { finished = true; });
            if (!held)
                QVERIFY(scan.started.tryAcquire(1, 20000));
        }
        QVERIFY(!finished);
        QCOMPARE(scan.stopped.load(), !held);
        QCOMPARE(scan.started.available(), 0);
    }

    // Each query replaces the last before its answer: only the newest is
    // answered (the older ones are dropped or stopped, none fails), and its
    // answer is whole, also when the stop came as it began.
    void aReplacedSearchStopsAndTheNewestIsAnswered()
    {
        WorkerWithEndlessScan endless(m_store->path());
        NoteSearchWorker &worker = *endless.worker;
        QVERIFY(endless.arm());
        QSignalSpy found(&worker, &NoteSearchWorker::found);
        QSignalSpy failed(&worker, &NoteSearchWorker::failed);
        // A read that ends only when stopped, replaced once it has begun.
        worker.search(QStringLiteral("x"));
        QVERIFY(endless.scan.started.tryAcquire(1, 20000));
        const quint64 replacing = worker.search(QStringLiteral("kq"));
        QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 20000);
        QVERIFY(endless.scan.stopped);
        QCOMPARE(found.first().at(0).toULongLong(), replacing);
        QList<QUuid> ids = found.first().at(1).value<QList<QUuid>>();
        std::sort(ids.begin(), ids.end());
        QList<QUuid> expected = m_withNeedle;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(ids, expected);

        // A burst, each search stopping the one before at whatever point it
        // has reached (the pauses only vary that point; nothing waits on
        // them).
        found.clear();
        for (int i = 4; i < 40; ++i) {
            worker.search(i % 2 ? QStringLiteral("x") : QStringLiteral("kq"));
            QTest::qWait(i % 5);
        }
        const quint64 last = worker.search(QStringLiteral("kq"));
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty() && found.last().at(0).toULongLong() == last,
                                 20000);
        QCOMPARE(found.last().at(1).value<QList<QUuid>>().size(), m_withNeedle.size());
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
    }

    // Closing the store's list while a long scan runs (a new store, the
    // program ending) does not wait for the scan to finish: the scan is
    // stopped, and its answer never comes.
    void aWorkerGoneDuringAScanStopsIt()
    {
        WorkerWithEndlessScan endless(m_store->path());
        QVERIFY(endless.arm());
        QSignalSpy found(endless.worker.get(), &NoteSearchWorker::found);
        endless.worker->search(QStringLiteral("x"));
        QVERIFY(endless.scan.started.tryAcquire(1, 20000));
        endless.worker.reset();
        QVERIFY(endless.scan.stopped);
        QCoreApplication::processEvents();
        QVERIFY(found.isEmpty());
    }
};

QTEST_MAIN(NoteSearchWorkerTest)
#include "tst_notesearchworker.moc"
