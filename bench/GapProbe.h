#pragma once

#include "MachineFigures.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

// The event loop's gaps as a 5 ms timer sees them: the longest wall gap,
// the thread's CPU time inside it, and the most CPU time of any gap.
class GapProbe
{
public:
    GapProbe()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }

    void reset()
    {
        m_lastWall = double(m_clock.nsecsElapsed()) / 1e6;
        m_lastCpu = threadCpuMs();
        m_worstWall = m_worstCpu = m_cpuOfWorstWall = 0;
    }

    double worstWall() const { return m_worstWall; }
    double worstCpu() const { return m_worstCpu; }
    double cpuOfWorstWall() const { return m_cpuOfWorstWall; }

private:
    void tick()
    {
        const double wall = double(m_clock.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        if (wall - m_lastWall > m_worstWall) {
            m_worstWall = wall - m_lastWall;
            m_cpuOfWorstWall = cpu - m_lastCpu;
        }
        m_worstCpu = std::max(m_worstCpu, cpu - m_lastCpu);
        m_lastWall = wall;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_lastWall = 0;
    double m_lastCpu = 0;
    double m_worstWall = 0;
    double m_worstCpu = 0;
    double m_cpuOfWorstWall = 0;
};

// Runs the event loop for that long.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
