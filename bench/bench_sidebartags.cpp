// The sidebar's tag rows after a save that changes one tag of many, as
// typing at the end of a note of many tags does: the last tag renamed, then
// back, over and over. Two shapes: one level of tags (a note of 10,000 or
// 100,000 tags), and tags in groups of 100 under their parents (a tag in the
// middle renamed). Each iteration is one pair, back to back, the order
// turning: the rows made anew (a slice per turn, then put in place, then
// the old rows taken apart: what every change did before), and the rows of
// the changed tags changed in place. The window's turns are run one by one
// until the rows are done and the view has laid them out and painted them;
// each side reports its longest turn (processor and wall time) and all its
// turns together. The tree is shown, offscreen, as the sidebar shows it.
#include "AlternatingPair.h"
#include "GapProbe.h"
#include "Library/Views/SidebarTagRows.h"
#include "Store/Text/TagTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().trimmed().toStdString();
}

// The paths of a note's tags: `count` of them, on one level or in groups of
// 100 under parents; the second list has one of them renamed.
std::pair<QStringList, QStringList> tagPaths(int count, bool nested)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("tag%1").arg(i, 6, 10, QLatin1Char('0'));
        paths.append(nested
                         ? QStringLiteral("group%1/").arg(i / 100, 4, 10, QLatin1Char('0')) + name
                         : name);
    }
    QStringList renamed = paths;
    const int changed = nested ? count / 2 : count - 1;
    renamed[changed] += QLatin1Char('a');
    return {paths, renamed};
}

struct Side
{
    double longestCpuMs = 0;
    double longestWallMs = 0;
    double cpuMs = 0;
    double wallMs = 0;
};

// The sidebar's tree with its tags heading, shown.
struct Sidebar
{
    QTreeWidget tree;
    QTreeWidgetItem *group = new QTreeWidgetItem(&tree);
    SidebarTagRows rows{group};

    Sidebar()
    {
        group->setText(0, QStringLiteral("Tags"));
        tree.resize(240, 800);
        tree.show();
    }

    // Shows the tree and runs the window's turns until the rows are done
    // and the view has laid them out and painted them.
    void change(const QList<Tag> &tags, Side &side)
    {
        const auto turn = [&](const auto &work) {
            QElapsedTimer wall;
            const double cpu = threadCpuMs();
            wall.start();
            work();
            const double wallMs = double(wall.nsecsElapsed()) / 1e6;
            const double cpuMs = threadCpuMs() - cpu;
            side.longestCpuMs = std::max(side.longestCpuMs, cpuMs);
            side.longestWallMs = std::max(side.longestWallMs, wallMs);
            side.cpuMs += cpuMs;
            side.wallMs += wallMs;
        };
        turn([&] { rows.show(tags); });
        // Then the turns: a few more after the rows are done, for the
        // view's own laying out and painting.
        for (int quiet = 0; quiet < 3;) {
            turn([] { QCoreApplication::processEvents(); });
            quiet = rows.isBusy() ? 0 : quiet + 1;
        }
    }
};

void pairs(benchmark::State &state, bool nested)
{
    const auto [before, after] = tagPaths(int(state.range(0)), nested);
    const QList<Tag> trees[2] = {TagTree::buildTagTree(before), TagTree::buildTagTree(after)};
    Sidebar anew;
    Sidebar inPlace;
    anew.rows.setInPlaceLimit(0);
    anew.rows.showNow(trees[0]);
    inPlace.rows.showNow(trees[0]);
    QCoreApplication::processEvents();
    Side madeAnew;
    Side changedInPlace;
    qint64 pair = 0;
    int next = 1;
    for (auto _ : state) {
        const QList<Tag> &tags = trees[next];
        const double inPlaceBefore = changedInPlace.wallMs;
        runAlternating(
            pair, [&] { anew.change(tags, madeAnew); },
            [&] { inPlace.change(tags, changedInPlace); });
        next = 1 - next;
        state.SetIterationTime((changedInPlace.wallMs - inPlaceBefore) / 1e3);
    }
    const auto average = [&state](const std::string &name, double value) {
        state.counters[name] = benchmark::Counter(value, benchmark::Counter::kAvgIterations);
    };
    for (const auto &[name, side] :
         {std::pair<std::string, const Side &>{"anew", madeAnew}, {"in_place", changedInPlace}}) {
        average(name + "_longest_turn_cpu_ms", side.longestCpuMs * double(state.iterations()));
        average(name + "_longest_turn_wall_ms", side.longestWallMs * double(state.iterations()));
        average(name + "_all_turns_cpu_ms", side.cpuMs);
        average(name + "_all_turns_wall_ms", side.wallMs);
    }
}

class FiguresReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                figures[run.run_name.function_name + "/" + run.run_name.args] = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, benchmark::UserCounters> figures;
};

double counter(const benchmark::UserCounters &counters, const std::string &name)
{
    const auto it = counters.find(name);
    return it == counters.end() ? 0.0 : it->second.value;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const bool nested : {false, true}) {
        benchmark::RegisterBenchmark(nested ? "BM_TagRows/in_groups_of_100"
                                            : "BM_TagRows/one_level",
                                     [nested](benchmark::State &state) { pairs(state, nested); })
            ->Arg(10000)
            ->Arg(100000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    const std::string loadBefore = loadAverage();
    FiguresReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTag rows after one tag changed, the median of five repetitions: the window's "
                "longest turn and all its turns, processor time (wall time) in ms\n");
    std::printf("  %-34s %22s %22s %22s %22s\n", "", "anew: longest turn", "anew: all turns",
                "in place: longest", "in place: all turns");
    for (const auto &[name, c] : reporter.figures) {
        std::printf("  %-34s", name.c_str());
        for (const char *side : {"anew", "in_place"}) {
            for (const char *what : {"longest_turn", "all_turns"}) {
                const std::string stem = std::string(side) + "_" + what;
                std::printf("  %9.2f (%9.2f)", counter(c, stem + "_cpu_ms"),
                            counter(c, stem + "_wall_ms"));
            }
        }
        std::printf("\n");
    }
    std::printf("load before: %s, after: %s\n", loadBefore.c_str(), loadAverage().c_str());
    return 0;
}
