// The sidebar's tag rows after a save that changes one tag of many, as
// typing at the end of a note of many tags does: the last tag renamed, then
// back, over and over. Two shapes: one level of tags (a note of 10,000 or
// 100,000 tags), and tags in groups of 100 under their parents (a tag in the
// middle renamed). Each iteration runs three sides back to back, the order
// turning: the rows made anew (a slice per turn, then put in place, then
// the old rows taken apart); the rows of the changed tags changed in place,
// with the old and the new tree compared on the window's thread; and the
// same with the comparison handed in, made where the sidebar's reading
// thread makes it (timed apart, as that thread's cost). The window's turns
// are run one by one until the rows are done and the view has laid them out
// and painted them; each side reports its longest turn (processor and wall
// time) and all its turns together. The tree is shown, offscreen, as the
// sidebar shows it.
#include "GapProbe.h"
#include "Library/TagTreeDiff.h"
#include "Library/Views/SidebarTagRows.h"
#include "MachineFigures.h"
#include "Store/Text/TagTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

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
    // The tree the rows show, as the sidebar's model holds it.
    QList<Tag> shown;

    Sidebar()
    {
        group->setText(0, QStringLiteral("Tags"));
        tree.resize(240, 800);
        tree.show();
    }

    // Shows the tree and runs the window's turns until the rows are done
    // and the view has laid them out and painted them; with `diff`, what
    // changed from the tree shown, found before.
    void change(const QList<Tag> &tags, Side &side, const TagTreeDiff *diff = nullptr)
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
        turn([&] {
            if (diff)
                rows.show(tags, shown, *diff);
            else
                rows.show(tags);
        });
        shown = tags;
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
    Sidebar handedIn;
    anew.rows.setInPlaceLimit(0);
    for (Sidebar *sidebar : {&anew, &inPlace, &handedIn}) {
        sidebar->rows.showNow(trees[0]);
        sidebar->shown = trees[0];
    }
    QCoreApplication::processEvents();
    Side madeAnew;
    Side changedInPlace;
    Side changedHandedIn;
    double diffCpuMs = 0;
    double diffWallMs = 0;
    qint64 round = 0;
    int next = 1;
    for (auto _ : state) {
        const QList<Tag> &tags = trees[next];
        const double handedInBefore = changedHandedIn.wallMs;
        const std::function<void()> sides[3] = {
            [&] { anew.change(tags, madeAnew); },
            [&] { inPlace.change(tags, changedInPlace); },
            [&] {
                // The reading thread's part, timed on its own.
                QElapsedTimer wall;
                const double cpu = threadCpuMs();
                wall.start();
                const TagTreeDiff diff = TagTreeDiff::between(handedIn.shown, tags);
                diffWallMs += double(wall.nsecsElapsed()) / 1e6;
                diffCpuMs += threadCpuMs() - cpu;
                handedIn.change(tags, changedHandedIn, &diff);
            },
        };
        // Each side first, second and last in turn.
        for (int i = 0; i < 3; ++i)
            sides[(round + i) % 3]();
        ++round;
        next = 1 - next;
        state.SetIterationTime((changedHandedIn.wallMs - handedInBefore) / 1e3);
    }
    const auto average = [&state](const std::string &name, double value) {
        state.counters[name] = benchmark::Counter(value, benchmark::Counter::kAvgIterations);
    };
    average("handed_in_diff_cpu_ms", diffCpuMs);
    average("handed_in_diff_wall_ms", diffWallMs);
    for (const auto &[name, side] :
         {std::pair<std::string, const Side &>{"anew", madeAnew},
          {"in_place", changedInPlace},
          {"handed_in", changedHandedIn}}) {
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
                "longest turn and all its turns, processor time (wall time) in ms; in place, the "
                "trees compared on the window's thread or handed in, and what comparing them "
                "costs the reading thread\n");
    std::printf("  %-36s %21s %21s %21s %21s %21s %21s %21s\n", "", "anew: longest",
                "anew: all turns", "in place: longest", "in place: all", "handed in: longest",
                "handed in: all", "reading thread");
    for (const auto &[name, c] : reporter.figures) {
        std::printf("  %-36s", name.c_str());
        for (const char *side : {"anew", "in_place", "handed_in"}) {
            for (const char *what : {"longest_turn", "all_turns"}) {
                const std::string stem = std::string(side) + "_" + what;
                std::printf(" %9.2f (%9.2f)", counter(c, stem + "_cpu_ms"),
                            counter(c, stem + "_wall_ms"));
            }
        }
        std::printf(" %9.2f (%9.2f)\n", counter(c, "handed_in_diff_cpu_ms"),
                    counter(c, "handed_in_diff_wall_ms"));
    }
    std::printf("load before: %s, after: %s\n", loadBefore.c_str(), loadAverage().c_str());
    return 0;
}
