#pragma once

#include "AlternatingPair.h"
#include "HostileShapes.h"
#include "MachineFigures.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

// The timing loop the hostile-note benchmarks share: one path a note takes
// (a rendering, an export), run on a shaped note and on its ordinary note in
// pairs, back to back, the order turning.
namespace HostileShapes {

struct Path
{
    const char *name;
    std::function<void(const QString &)> run;
};

// Both sides' wall and processor time (this thread's), and the shaped
// note's processor time as a multiple of the ordinary note's.
inline void shapeBesideOrdinary(benchmark::State &state, const Shape &shape, const Path &path)
{
    const QString shaped = shape.shaped(state.range(0));
    const QString ordinary = shape.ordinary(state.range(0));
    TimedSide shapedSide;
    TimedSide ordinarySide;
    // One pair first, not timed: the first run of a path on a large note
    // pays for memory the process has not touched yet, and whichever side
    // ran first would carry it.
    path.run(shaped);
    path.run(ordinary);
    qint64 pairs = 0;
    for (auto _ : state) {
        runAlternating(
            pairs, [&] { shapedSide.time([&] { path.run(shaped); }); },
            [&] { ordinarySide.time([&] { path.run(ordinary); }); });
    }
    const auto average = [&state](const char *name, double value) {
        state.counters[name] = benchmark::Counter(value, benchmark::Counter::kAvgIterations);
    };
    average("shaped_wall_ms", shapedSide.wallMs);
    average("shaped_cpu_ms", shapedSide.cpuMs);
    average("ordinary_wall_ms", ordinarySide.wallMs);
    average("ordinary_cpu_ms", ordinarySide.cpuMs);
    state.counters["cpu_ratio"] =
        ordinarySide.cpuMs > 0 ? shapedSide.cpuMs / ordinarySide.cpuMs : 0.0;
}

} // namespace HostileShapes
