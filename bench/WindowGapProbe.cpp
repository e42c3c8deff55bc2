// A library preloaded into the program (LD_PRELOAD) to see how long its
// window's thread is held, on a real display: once the event loop runs, a
// precise 5 ms timer on that thread notes every gap between two of its turns
// (as a key or click would wait that long) together with the thread's own CPU
// time inside the gap, so a gap that is mostly waiting for a core on a busy
// machine can be told from one the thread spent working.
//
// Each gap of at least QF_GAP_PROBE_MIN_MS (default 15) wall or CPU
// milliseconds is appended as one line to the file named by
// QF_GAP_PROBE_LOG: "<end, ms since the epoch> <wall ms> <cpu ms>". Without
// that variable the library does nothing. scripts/probe-window.sh drives the
// program and reads the file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double clockMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class GapLog : public QObject
{
public:
    GapLog(std::FILE *file, double minMs)
        : QObject(QCoreApplication::instance())
        , m_file(file)
        , m_minMs(minMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &GapLog::tick);
        m_lastWall = clockMs(CLOCK_MONOTONIC);
        m_lastCpu = clockMs(CLOCK_THREAD_CPUTIME_ID);
        m_timer.start();
    }

    ~GapLog() override { std::fclose(m_file); }

private:
    void tick()
    {
        const double wall = clockMs(CLOCK_MONOTONIC);
        const double cpu = clockMs(CLOCK_THREAD_CPUTIME_ID);
        const double gap = wall - m_lastWall;
        const double used = cpu - m_lastCpu;
        if (gap >= m_minMs || used >= m_minMs) {
            std::fprintf(m_file, "%.1f %.2f %.2f\n", clockMs(CLOCK_REALTIME), gap, used);
            std::fflush(m_file);
        }
        // The line just written is not counted in the next gap.
        m_lastWall = clockMs(CLOCK_MONOTONIC);
        m_lastCpu = clockMs(CLOCK_THREAD_CPUTIME_ID);
    }

    std::FILE *m_file;
    double m_minMs;
    QTimer m_timer;
    double m_lastWall = 0;
    double m_lastCpu = 0;
};

void startGapLog()
{
    const QByteArray path = qgetenv("QF_GAP_PROBE_LOG");
    if (path.isEmpty())
        return;
    bool ok = false;
    double minMs = qEnvironmentVariable("QF_GAP_PROBE_MIN_MS").toDouble(&ok);
    if (!ok || minMs <= 0)
        minMs = 15;
    // Started from the event loop: the application is fully made by then,
    // and the probe's thread is the one that runs the loop, the window's.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [path, minMs] {
            if (std::FILE *file = std::fopen(path.constData(), "a"))
                new GapLog(file, minMs);
            else
                std::perror("window gap probe");
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startGapLog)
