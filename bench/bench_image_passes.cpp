// The HTML image passes on notes of raw HTML shaped to make a tag scanner
// read the same text again and again: names that never end ("<a<a<a"),
// tags whose ">" or closing quote never comes, comments that never end,
// NULs in names, long attribute lists, width suffixes whose "}" never comes,
// references cut short. Two more shapes are pages the passes have real work
// on everywhere: an image with a local source and a width every 44
// characters, and an attachment reference every 51 (their look-ups find
// nothing). Each shape is measured at 10 KB, 100 KB and 1 MB. Each iteration is one
// pair, back to back, the order turning: renderHTML alone on the note, and
// the same renderHTML followed by the image passes as every page runs them
// (NoteHtmlBody). The image look-ups find nothing and read no disk, so the
// figures are the passes' own reading of the text. Both sides report wall
// and processor time (this thread's); the summary gives, per shape, the
// passes' growth from 10 KB to 1 MB (target: within 110x, linear), the
// passes' time beside renderHTML's alone (target: within 1.5x) and the
// pair's ratio (renderHTML with the passes to renderHTML alone), each the
// median of five repetitions, with the machine's load before and after.
#include "AlternatingPair.h"
#include "MachineFigures.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/NoteHtmlBody.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <ctime>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Shape
{
    const char *name;
    QString piece;
    // What comes once before the pieces, after the "<div>" line.
    QString start = QString();
};

// Raw HTML as a note holds it: a "<div>" line opens an HTML block that the
// renderer copies as it stands, up to the first blank line, which never
// comes. An image with a local source and a width, then a ">" and a "}",
// close the note, so a scanner can neither skip a page without images nor
// stop early for want of a bracket or a brace.
const std::vector<Shape> &shapes()
{
    static const std::vector<Shape> list{
        {"names_running_on", QStringLiteral("<a")},
        {"names_with_spaces", QStringLiteral("<a ")},
        {"image_names_running_on", QStringLiteral("<img")},
        {"image_names_inside_names", QStringLiteral("<a<img")},
        {"image_names_ending_in_slashes", QStringLiteral("<img/")},
        {"images_without_end", QStringLiteral("<img ")},
        {"unclosed_source_quotes", QStringLiteral("<img src=\"/a.png ")},
        {"sources_in_one_tag", QStringLiteral("src=\"/x src = \"/"), QStringLiteral("<img ")},
        {"attributes_in_one_tag", QStringLiteral("a b=1 c='2' d=\"3\" "), QStringLiteral("<img ")},
        {"unended_comment", QStringLiteral("<!--<a")},
        {"names_with_nul", QStringLiteral("<a") + QChar(0) + QStringLiteral("b")},
        {"names_with_no_break_space", QStringLiteral("<img") + QChar(0xA0) + QStringLiteral("x")},
        {"long_attribute_lists", QStringLiteral("<img a b=1 c='2' d=\"3\" ")},
        {"widths_without_end", QStringLiteral("<img a>{width=")},
        {"references_cut_short", QStringLiteral("attachment:/x ")},
        {"references_to_nothing",
         QStringLiteral("attachment://6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b ")},
        {"closed_images", QStringLiteral("<img src=\"/none.png\" alt=\"x\">\n{width=50%}")},
    };
    return list;
}

QString note(const Shape &shape, qsizetype size)
{
    QString text = QStringLiteral("<div>\n") + shape.start;
    text.reserve(size + shape.piece.size() + 8);
    while (text.size() < size)
        text += shape.piece;
    text += QStringLiteral("\n<img src=\"/none.png\">{width=50%}>}\n");
    return text;
}

// Look-ups that find nothing, as for a note whose images are all missing.
NoteHtmlBody::ImageSources findNothing()
{
    NoteHtmlBody::ImageSources sources;
    sources.attachmentURI = [](const QUuid &) { return std::optional<QString>(); };
    sources.localImageURI = [](const QString &, const QString &) {
        return std::optional<QString>();
    };
    return sources;
}

void pairs(benchmark::State &state, const Shape &shape)
{
    const QString text = note(shape, state.range(0));
    const MarkdownParserService parser;
    const NoteHtmlBody::ImageSources images = findNothing();
    TimedSide alone;
    TimedSide withPasses;
    TimedSide passes;
    qint64 pair = 0;
    for (auto _ : state) {
        auto renderAlone = [&] {
            alone.time([&] { benchmark::DoNotOptimize(parser.renderHTML(text)); });
        };
        auto renderWithPasses = [&] {
            QElapsedTimer wall;
            const double cpu = threadCpuMs();
            wall.start();
            const QString html = parser.renderHTML(text);
            const qint64 rendered = wall.nsecsElapsed();
            const double renderedCpu = threadCpuMs();
            benchmark::DoNotOptimize(NoteHtmlBody::withImages(html, images));
            const qint64 all = wall.nsecsElapsed();
            const double allCpu = threadCpuMs();
            withPasses.wallMs += double(all) / 1e6;
            withPasses.cpuMs += allCpu - cpu;
            passes.wallMs += double(all - rendered) / 1e6;
            passes.cpuMs += allCpu - renderedCpu;
            state.SetIterationTime(double(all) / 1e9);
        };
        runAlternating(pair, renderAlone, renderWithPasses);
    }
    const auto average = [&state](const char *name, double value) {
        state.counters[name] = benchmark::Counter(value, benchmark::Counter::kAvgIterations);
    };
    average("alone_wall_ms", alone.wallMs);
    average("alone_cpu_ms", alone.cpuMs);
    average("with_passes_wall_ms", withPasses.wallMs);
    average("with_passes_cpu_ms", withPasses.cpuMs);
    average("passes_wall_ms", passes.wallMs);
    average("passes_cpu_ms", passes.cpuMs);
}

const std::vector<qsizetype> sizes{10 << 10, 100 << 10, 1 << 20};

class FiguresReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The median of the repetitions: the machine is shared, and a
        // repetition that another program slowed down moves it least.
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                figures[run.run_name.function_name][run.run_name.args] = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Shape, then size, then the counters.
    std::map<std::string, std::map<std::string, benchmark::UserCounters>> figures;
};

double counter(const benchmark::UserCounters &counters, const char *name)
{
    const auto it = counters.find(name);
    return it == counters.end() ? 0.0 : it->second.value;
}

} // namespace

int main(int argc, char **argv)
{
    // Freed memory stays with the process from one iteration to the next,
    // as it does in a program that has rendered pages before: otherwise the
    // C library hands the pages of each megabyte page back to the system and
    // takes them again, and the figures measure the system's page faults
    // (which vary tenfold on a loaded machine) rather than the work.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    for (const Shape &shape : shapes()) {
        auto *bench = benchmark::RegisterBenchmark(
            (std::string("BM_ImagePasses/") + shape.name).c_str(),
            [&shape](benchmark::State &state) { pairs(state, shape); });
        for (const qsizetype size : sizes)
            bench->Arg(size);
        bench->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    const std::string loadBefore = loadAverage();
    FiguresReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nImage passes, per shape: milliseconds at 10 KB / 100 KB / 1 MB, processor "
                "time (wall time)\n");
    for (const auto &[name, bySize] : reporter.figures) {
        const auto at = [&bySize](qsizetype size) -> const benchmark::UserCounters * {
            const auto it = bySize.find(std::to_string(size));
            return it == bySize.end() ? nullptr : &it->second;
        };
        const benchmark::UserCounters *small = at(sizes.front());
        const benchmark::UserCounters *large = at(sizes.back());
        std::printf("%s\n", name.c_str());
        for (const char *side : {"passes", "alone", "with_passes"}) {
            std::printf("  %-12s", side);
            for (const qsizetype size : sizes) {
                if (const benchmark::UserCounters *c = at(size))
                    std::printf("  %9.3f (%9.3f)", counter(*c, (std::string(side) + "_cpu_ms").c_str()),
                                counter(*c, (std::string(side) + "_wall_ms").c_str()));
            }
            std::printf("\n");
        }
        if (small && large && counter(*small, "passes_cpu_ms") > 0)
            std::printf("  passes 1 MB / 10 KB: %.0fx processor, %.0fx wall (target <= 110x)\n",
                        counter(*large, "passes_cpu_ms") / counter(*small, "passes_cpu_ms"),
                        counter(*large, "passes_wall_ms") / counter(*small, "passes_wall_ms"));
        std::printf("  passes / renderHTML alone:");
        for (const qsizetype size : sizes) {
            if (const benchmark::UserCounters *c = at(size))
                std::printf("  %.2fx (%.2fx wall)",
                            counter(*c, "passes_cpu_ms") / counter(*c, "alone_cpu_ms"),
                            counter(*c, "passes_wall_ms") / counter(*c, "alone_wall_ms"));
        }
        std::printf("  (target <= 1.5x)\n");
        std::printf("  renderHTML with passes / alone:");
        for (const qsizetype size : sizes) {
            if (const benchmark::UserCounters *c = at(size))
                std::printf("  %.2fx (%.2fx wall)",
                            counter(*c, "with_passes_cpu_ms") / counter(*c, "alone_cpu_ms"),
                            counter(*c, "with_passes_wall_ms") / counter(*c, "alone_wall_ms"));
        }
        std::printf("\n");
    }
    std::printf("load average before: %s; after: %s\n", loadBefore.c_str(), loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
