#include "Base/NewestRequestThread.h"
#include "Support/RequestThreadSettling.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

using Turn = RequestThread::Turn;

// What the runner did, in order, as seen on the thread: "r<k>" for the
// k-th request asked, "job" for a job, and whether it was destroyed there.
struct Trace
{
    QMutex mutex;
    QStringList ran;
    std::atomic<bool> destroyed = false;
    std::atomic<bool> destroyedOnItsThread = false;

    void add(const QString &entry)
    {
        const QMutexLocker lock(&mutex);
        ran.append(entry);
    }
    QStringList entries()
    {
        const QMutexLocker lock(&mutex);
        return ran;
    }
};

struct Runner
{
    explicit Runner(Trace &trace)
        : trace(trace)
    {
    }
    ~Runner()
    {
        trace.destroyedOnItsThread = QThread::currentThread() != qApp->thread();
        trace.destroyed = true;
    }
    Trace &trace;
};

using Thread = NewestRequestThread<Runner>;

// Holds a request's work until it goes stale (or a long while passes, so
// that a broken stop fails the test instead of hanging it).
bool waitUntilStale(const Turn &turn)
{
    const QDeadlineTimer deadline(20000);
    while (!turn.isStale() && !deadline.hasExpired())
        QThread::msleep(1);
    return turn.isStale();
}

} // namespace

// A thread that answers only the newest request, and stops cleanly.
class RequestThreadTest : public QObject
{
    Q_OBJECT

private slots:
    // The first request is held while the owner goes on asking; then only
    // the newest request asked is answered, requests overtaken while still
    // queued never run, and jobs run in their turn.
    void onlyTheNewestRequestIsAnswered_data()
    {
        QTest::addColumn<QStringList>("meanwhile");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<QList<int>>("answered");
        QTest::newRow("alone") << QStringList{} << QStringList{"r1"} << QList<int>{1};
        QTest::newRow("overtaken twice: the queued one is skipped")
            << QStringList{"ask", "ask"} << QStringList{"r1", "r3"} << QList<int>{3};
        QTest::newRow("answers dropped") << QStringList{"drop"} << QStringList{"r1"}
                                         << QList<int>{};
        QTest::newRow("answers dropped, then a newer request")
            << QStringList{"drop", "ask"} << QStringList{"r1", "r2"} << QList<int>{2};
        QTest::newRow("a job between two requests")
            << QStringList{"post", "ask"} << QStringList{"r1", "job", "r2"} << QList<int>{2};
    }
    void onlyTheNewestRequestIsAnswered()
    {
        QFETCH(QStringList, meanwhile);
        QFETCH(QStringList, ran);
        QFETCH(QList<int>, answered);
        Trace trace;
        Thread thread(QStringLiteral("test"), std::make_unique<Runner>(trace));
        QSemaphore entered;
        QSemaphore go;
        QList<int> delivered;
        QList<quint64> tickets;
        int asked = 0;
        const auto ask = [&] {
            const int k = ++asked;
            tickets.append(thread.ask([&, k](Runner &runner, const Turn &turn) {
                runner.trace.add(QStringLiteral("r%1").arg(k));
                if (k == 1) {
                    entered.release();
                    go.tryAcquire(1, 20000);
                }
                turn.answer([&delivered, &tickets, &thread, k, ticket = turn.ticket()] {
                    // Its own number, the newest one.
                    QCOMPARE(ticket, tickets.at(k - 1));
                    QCOMPARE(ticket, thread.newest());
                    delivered.append(k);
                });
            }));
        };

        ask();
        QVERIFY(entered.tryAcquire(1, 20000));
        for (const QString &step : meanwhile) {
            if (step == QLatin1String("ask"))
                ask();
            else if (step == QLatin1String("drop"))
                thread.dropAnswers();
            else
                thread.post([](Runner &runner) { runner.trace.add(QStringLiteral("job")); });
        }
        QCOMPARE(thread.isAwaiting(), !answered.isEmpty());
        go.release();
        QVERIFY(settle(thread));
        QCOMPARE(trace.entries(), ran);
        QCOMPARE(delivered, answered);
        QVERIFY(!thread.isAwaiting());
        for (qsizetype i = 1; i < tickets.size(); ++i)
            QVERIFY(tickets.at(i) > tickets.at(i - 1));
    }

    // Parts of an answer are taken while the request is awaited; the last
    // answer ends that, and nothing it sends afterwards is taken.
    void partsComeBeforeTheLastAnswer()
    {
        Trace trace;
        Thread thread(QStringLiteral("test"), std::make_unique<Runner>(trace));
        QStringList delivered;
        QList<bool> awaitingThen;
        const auto take = [&](const QString &part) {
            return [&, part] {
                delivered.append(part);
                awaitingThen.append(thread.isAwaiting());
            };
        };
        thread.ask([&](Runner &, const Turn &turn) {
            turn.send(take(QStringLiteral("a")));
            turn.send(take(QStringLiteral("b")));
            turn.answer(take(QStringLiteral("last")));
            turn.send(take(QStringLiteral("after")));
        });
        QVERIFY(settle(thread));
        QCOMPARE(delivered, QStringList({"a", "b", "last"}));
        QCOMPARE(awaitingThen, QList<bool>({true, true, false}));
    }

    // Stopping while a request runs: the request sees that it went stale,
    // the owner waits for the thread, the runner is destroyed on it, and
    // the request's answer is never taken. A thread that is destroyed
    // (its owner gone) does the same.
    void stoppingWhileARequestRuns_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("stopped") << false;
        QTest::newRow("destroyed") << true;
    }
    void stoppingWhileARequestRuns()
    {
        QFETCH(bool, destroy);
        Trace trace;
        auto thread = std::make_unique<Thread>(QStringLiteral("test"),
                                               std::make_unique<Runner>(trace));
        QSemaphore entered;
        std::atomic<bool> sawStale = false;
        bool delivered = false;
        thread->ask([&](Runner &, const Turn &turn) {
            entered.release();
            sawStale = waitUntilStale(turn);
            turn.answer([&delivered] { delivered = true; });
        });
        QVERIFY(entered.tryAcquire(1, 20000));
        if (destroy)
            thread.reset();
        else
            thread->stop();
        // The thread has ended: whatever it sent is queued by now.
        QVERIFY(sawStale);
        QVERIFY(trace.destroyed);
        QVERIFY(trace.destroyedOnItsThread);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!delivered);
        if (!destroy)
            QVERIFY(!thread->isAwaiting());
    }

    // An answer already on its way to the owner's thread is dropped when a
    // newer request is asked, the answers are dropped, the thread stops or
    // its owner goes before the owner's thread takes it.
    void anAnswerOnItsWayIsDropped_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QList<int>>("answered");
        QTest::newRow("a newer request") << QStringLiteral("ask") << QList<int>{2};
        QTest::newRow("answers dropped") << QStringLiteral("drop") << QList<int>{};
        QTest::newRow("stopped") << QStringLiteral("stop") << QList<int>{};
        QTest::newRow("destroyed") << QStringLiteral("destroy") << QList<int>{};
    }
    void anAnswerOnItsWayIsDropped()
    {
        QFETCH(QString, then);
        QFETCH(QList<int>, answered);
        Trace trace;
        auto thread = std::make_unique<Thread>(QStringLiteral("test"),
                                               std::make_unique<Runner>(trace));
        QSemaphore sent;
        QList<int> delivered;
        const auto ask = [&](int k) {
            thread->ask([&, k](Runner &, const Turn &turn) {
                turn.answer([&delivered, k] { delivered.append(k); });
                sent.release();
            });
        };
        ask(1);
        // Sent, not yet taken: the owner's thread has not run its events.
        QVERIFY(sent.tryAcquire(1, 20000));
        if (then == QLatin1String("ask"))
            ask(2);
        else if (then == QLatin1String("drop"))
            thread->dropAnswers();
        else if (then == QLatin1String("stop"))
            thread->stop();
        else
            thread.reset();
        // A stopped thread runs nothing more: what it sent is queued.
        if (then == QLatin1String("ask") || then == QLatin1String("drop"))
            QVERIFY(settle(*thread));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(delivered, answered);
    }

    // After a stop, requests and jobs are dropped: they never run, none is
    // awaited, and stopping again changes nothing.
    void requestsAfterStopAreDropped()
    {
        Trace trace;
        Thread thread(QStringLiteral("test"), std::make_unique<Runner>(trace));
        thread.stop();
        QVERIFY(trace.destroyed);
        bool ran = false;
        QCOMPARE(thread.ask([&ran](Runner &, const Turn &) { ran = true; }), 0ULL);
        thread.post([&ran](Runner &) { ran = true; });
        QVERIFY(!thread.isAwaiting());
        thread.stop();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(RequestThreadTest)
#include "tst_requestthread.moc"
