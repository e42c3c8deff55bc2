#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <ctime>
#include <string>

// What a benchmark on a shared machine prints beside its wall times: the
// thread's own CPU time and the machine's load.

// CPU time of this thread, in milliseconds: on a loaded machine the wall
// clock also counts the time the thread waited for a core.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The first line of /proc/loadavg, or "unknown".
inline std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().trimmed().toStdString();
}

// One side of a pair of runs: its wall and CPU time, summed over the runs.
struct TimedSide
{
    double wallMs = 0;
    double cpuMs = 0;

    template <typename Run>
    void time(Run &&run)
    {
        QElapsedTimer wall;
        const double cpu = threadCpuMs();
        wall.start();
        run();
        wallMs += double(wall.nsecsElapsed()) / 1e6;
        cpuMs += threadCpuMs() - cpu;
    }
};
