// Renders notes as users write them with MarkdownParserService::renderHTML
// and, as the baseline, with cmark-gfm's own parser and HTML renderer doing
// the same work: the extensions table, strikethrough, tasklist and autolink,
// smart punctuation on, and the options renderHTML parses with (source
// positions are read, never written out as attributes). Each iteration
// times one renderHTML and one cmark-gfm parse + render back to back on the
// same text (processor time of the thread), the order swapped every
// iteration, so both see the same machine state and neither always runs
// first. The first pair on each note is left out (it warms the caches and
// the heap for whichever side runs second); the ratio of the summed warm
// times is printed per note.
//
// The first rendering in a process is measured apart, each side in a fresh
// process of its own (this program started again with --first-render): the
// note is made, then one rendering timed, processor time of the thread and
// wall time. The two sides' processes run in pairs, back to back, the order
// turning with every pair; medians are printed.
//
// Instruction counts: run one note under callgrind and collect each side
// alone, e.g.
//   valgrind --tool=callgrind --toggle-collect='MarkdownParserService::renderHTML*'
//     bench_markdown --benchmark_filter=Mixed10K --benchmark_min_time=0.05
// and again with --toggle-collect='*cmarkParseAndRender*'.
#include "Rendering/MarkdownParserService.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A note of about `targetBytes`: sections with headings, prose with
// emphasis, links and bare addresses, task and nested lists, a table, fenced
// code, a quotation with an image, and directive blocks (with and without a
// body, one nested) as the guide and templates write them.
QString mixedNote(qsizetype targetBytes)
{
    QString note;
    int section = 0;
    while (note.toUtf8().size() < targetBytes) {
        ++section;
        const QString n = QString::number(section);
        note += "# Section " + n + ": Zażółć gęślą jaźń\n\n";
        note += "Long prose with *emphasis*, **strong text**, ~~struck~~ words and `inline code`. "
                "The quick brown fox jumps over the lazy dog; \"quoted\" words -- and dashes... "
                "See https://example.com/docs/page-" +
            n +
            "?q=1&x=2 for details, or "
            "[the guide](https://example.org/guide#part-" +
            n +
            "). Gęś, żółw i jaźń 😀.\n"
            "A second line of the same paragraph continues the thought without a break, "
            "mentions (https://en.example.org/wiki/Item_(thing)) and ends here.\n\n";
        note += "@Note(kind: tip) {\nKeep a **backup** of [the notes](notes/" + n +
            ".md) before moving them.\n\n- [ ] copy the folder\n- [x] check the copy\n}\n\n";
        note += "## Tasks " + n +
            "\n\n- [x] done item\n- [ ] open item with **bold**\n"
            "- plain item\n  - nested item\n  - another nested\n\n";
        note += "1. first\n2. second with [link](page.html)\n3. third\n\n";
        note += "| Name | Value | Note |\n|:-----|------:|------|\n";
        for (int row = 0; row < 4; ++row)
            note += "| row " + QString::number(row) + " | " + QString::number(row * section) +
                " | *cell* text |\n";
        note += "\n```cpp\nint main() {\n    return " + n + " < 2 && true;\n}\n```\n\n";
        note +=
            "@Section(title: \"Details\") {\n@Aside {\nAn aside with `code` and _emphasis_.\n}\n"
            "Text after the aside -- with an ellipsis...\n}\n\n@TableOfContents\n\n";
        note += "> A quotation with an ![image](pics/a.png?w=1&h=2) inside.\n\n---\n\n";
    }
    return note;
}

// A note of about `targetBytes` that is almost all inline markup.
QString denseInlineNote(qsizetype targetBytes)
{
    QString note;
    int line = 0;
    while (note.toUtf8().size() < targetBytes) {
        ++line;
        const QString n = QString::number(line);
        note += "*a* **b" + n + "** `c` [d](https://e.pl/" + n +
            ") ~~s~~ \"q\" 'r' -- x... https://f.pl/g_(h) <span>i</span> ![j](k.png) _l_ "
            "**_m_** \\*n\\* &amp; ó\n";
        if (line % 8 == 0)
            note += "\n";
    }
    return note;
}

const QString &mixed10k()
{
    static const QString text = mixedNote(10 << 10);
    return text;
}

const QString &mixed1m()
{
    static const QString text = mixedNote(1 << 20);
    return text;
}

const QString &dense1m()
{
    static const QString text = denseInlineNote(1 << 20);
    return text;
}

} // namespace

// cmark-gfm's own parse and HTML render of the same text with the same
// extensions and options: parsed as renderHTML parses (source positions
// read, smart punctuation), written with raw HTML kept as renderHTML keeps
// it and without data-sourcepos attributes, which renderHTML never writes.
// Not inlined, so that callgrind can collect it alone.
__attribute__((noinline)) size_t cmarkParseAndRender(const QByteArray &text)
{
    const int parseOptions = CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART;
    const int renderOptions = CMARK_OPT_SMART | CMARK_OPT_UNSAFE;
    cmark_parser *parser = cmark_parser_new(parseOptions);
    for (const char *name : {"table", "strikethrough", "tasklist", "autolink"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, text.constData(), size_t(text.size()));
    cmark_node *document = cmark_parser_finish(parser);
    char *html =
        cmark_render_html(document, renderOptions, cmark_parser_get_syntax_extensions(parser));
    const size_t length = std::strlen(html);
    std::free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return length;
}

namespace {

// The processor time of this thread: other work on a busy machine does not
// count against either side of a pair.
double loadAverage()
{
    double load = 0;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct PairTotals
{
    double ours = 0; // warm pairs only
    double theirs = 0;
    qsizetype bytes = 0;
    bool warmedUp = false; // the first pair on the note has run
};
std::map<std::string, PairTotals> totals;

void renderPairs(benchmark::State &state, const QString &text, const std::string &name)
{
    cmark_gfm_core_extensions_ensure_registered();
    const QByteArray utf8 = text.toUtf8();
    const MarkdownParserService service;
    PairTotals &note = totals[name];
    note.bytes = utf8.size();
    PairTotals run; // this run's warm pairs: the last run is the one reported
    int64_t warm = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double ours = 0;
        double theirs = 0;
        if (oursFirst) {
            const double start = threadSeconds();
            benchmark::DoNotOptimize(service.renderHTML(text));
            const double middle = threadSeconds();
            benchmark::DoNotOptimize(cmarkParseAndRender(utf8));
            ours = middle - start;
            theirs = threadSeconds() - middle;
        } else {
            const double start = threadSeconds();
            benchmark::DoNotOptimize(cmarkParseAndRender(utf8));
            const double middle = threadSeconds();
            benchmark::DoNotOptimize(service.renderHTML(text));
            theirs = middle - start;
            ours = threadSeconds() - middle;
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(ours);
        if (!note.warmedUp) {
            note.warmedUp = true;
            continue;
        }
        run.ours += ours;
        run.theirs += theirs;
        ++warm;
    }
    if (warm > 0) {
        state.counters["cmark_ms"] = run.theirs / double(warm) * 1e3;
        state.counters["ratio"] = run.theirs > 0 ? run.ours / run.theirs : 0;
        note.ours = run.ours;
        note.theirs = run.theirs;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * utf8.size());
}

void BM_RenderMixed10K(benchmark::State &state)
{
    renderPairs(state, mixed10k(), "mixed note, 10 KB");
}
BENCHMARK(BM_RenderMixed10K)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RenderMixed1M(benchmark::State &state)
{
    renderPairs(state, mixed1m(), "mixed note, 1 MB");
}
BENCHMARK(BM_RenderMixed1M)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RenderDenseInline1M(benchmark::State &state)
{
    renderPairs(state, dense1m(), "dense inline note, 1 MB");
}
BENCHMARK(BM_RenderDenseInline1M)->UseManualTime()->Unit(benchmark::kMillisecond);

// The e-mail page's inline styles on the rendered 1 MB note.
void BM_InlineEmailStyles(benchmark::State &state)
{
    const QString html = MarkdownParserService().renderHTML(mixed1m());
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParserService::inlineEmailStyles(html, "Mono"));
}
BENCHMARK(BM_InlineEmailStyles)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

const QString &noteNamed(const std::string &name)
{
    return name == "10k" ? mixed10k() : mixed1m();
}

// In a fresh process: makes the note, then times the first rendering of one
// side. Prints "<thread cpu ms> <wall ms>".
int firstRenderChild(const std::string &side, const std::string &note)
{
    const QString text = noteNamed(note);
    const QByteArray utf8 = text.toUtf8();
    timespec wallStart{}, wallEnd{};
    clock_gettime(CLOCK_MONOTONIC, &wallStart);
    const double start = threadSeconds();
    if (side == "ours") {
        benchmark::DoNotOptimize(MarkdownParserService().renderHTML(text));
    } else {
        // Setting the extensions up is part of a process's first rendering
        // on both sides.
        cmark_gfm_core_extensions_ensure_registered();
        benchmark::DoNotOptimize(cmarkParseAndRender(utf8));
    }
    const double cpu = threadSeconds() - start;
    clock_gettime(CLOCK_MONOTONIC, &wallEnd);
    const double wall = double(wallEnd.tv_sec - wallStart.tv_sec) +
        double(wallEnd.tv_nsec - wallStart.tv_nsec) * 1e-9;
    std::printf("%.4f %.4f\n", cpu * 1e3, wall * 1e3);
    return 0;
}

struct FirstRender
{
    double cpuMs = -1;
    double wallMs = -1;
};

FirstRender runFirstRender(const char *self, const std::string &side, const std::string &note)
{
    const std::string command =
        std::string("'") + self + "' --first-render " + side + " " + note;
    FirstRender result;
    if (FILE *child = popen(command.c_str(), "r")) {
        if (std::fscanf(child, "%lf %lf", &result.cpuMs, &result.wallMs) != 2)
            result = {};
        pclose(child);
    }
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void reportFirstRenders(const char *self)
{
    constexpr int pairs = 7;
    for (const std::string note : {"10k", "1m"}) {
        std::vector<double> oursCpu, theirsCpu, oursWall, theirsWall;
        for (int pair = 0; pair < pairs; ++pair) {
            const bool oursFirst = pair % 2 == 0;
            const FirstRender a = runFirstRender(self, oursFirst ? "ours" : "cmark", note);
            const FirstRender b = runFirstRender(self, oursFirst ? "cmark" : "ours", note);
            const FirstRender &ours = oursFirst ? a : b;
            const FirstRender &theirs = oursFirst ? b : a;
            if (ours.cpuMs < 0 || theirs.cpuMs < 0)
                continue;
            oursCpu.push_back(ours.cpuMs);
            theirsCpu.push_back(theirs.cpuMs);
            oursWall.push_back(ours.wallMs);
            theirsWall.push_back(theirs.wallMs);
        }
        if (oursCpu.empty()) {
            std::printf("first rendering in a process, %s note: could not run\n", note.c_str());
            continue;
        }
        const double cpuRatio = median(oursCpu) / median(theirsCpu);
        std::printf("renderHTML / cmark-gfm parse+render, first in a process, mixed note %s "
                    "(median of %zu pairs): cpu %.3f / %.3f ms = %.2fx, wall %.3f / %.3f ms\n",
                    note.c_str(), oursCpu.size(), median(oursCpu), median(theirsCpu), cpuRatio,
                    median(oursWall), median(theirsWall));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--first-render") == 0)
        return firstRenderChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto &[name, pair] : totals) {
        if (pair.theirs > 0)
            std::printf("renderHTML / cmark-gfm parse+render, %s (%lld bytes), warm: %.3fx\n",
                        name.c_str(), static_cast<long long>(pair.bytes), pair.ours / pair.theirs);
    }
    std::printf("load average: %.2f\n", loadAverage());
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) > 0)
        reportFirstRenders(self);
    benchmark::Shutdown();
    return 0;
}
