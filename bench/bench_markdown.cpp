// Renders a generated 1 MB note to HTML with MarkdownParserService and, for
// comparison, with cmark-gfm's own parser and HTML renderer (same extensions
// and options), then prints how many times slower our rendering is.
#include "Rendering/MarkdownParserService.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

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
        note += "## Tasks " + n +
            "\n\n- [x] done item\n- [ ] open item with **bold**\n"
            "- plain item\n  - nested item\n  - another nested\n\n";
        note += "1. first\n2. second with [link](page.html)\n3. third\n\n";
        note += "| Name | Value | Note |\n|:-----|------:|------|\n";
        for (int row = 0; row < 4; ++row)
            note += "| row " + QString::number(row) + " | " + QString::number(row * section) +
                " | *cell* text |\n";
        note += "\n```cpp\nint main() {\n    return " + n + " < 2 && true;\n}\n```\n\n";
        note += "> A quotation with an ![image](pics/a.png?w=1&h=2) inside.\n\n---\n\n";
    }
    return note;
}

const QString &note()
{
    static const QString text = mixedNote(1 << 20);
    return text;
}

void BM_RenderHTML(benchmark::State &state)
{
    const QString &text = note();
    const MarkdownParserService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.renderHTML(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_RenderHTML)->Unit(benchmark::kMillisecond);

// The e-mail page's inline styles on the rendered 1 MB note.
void BM_InlineEmailStyles(benchmark::State &state)
{
    const QString html = MarkdownParserService().renderHTML(note());
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParserService::inlineEmailStyles(html, "Mono"));
}
BENCHMARK(BM_InlineEmailStyles)->Unit(benchmark::kMillisecond);

void BM_CmarkParseAndRender(benchmark::State &state)
{
    const QByteArray text = note().toUtf8();
    cmark_gfm_core_extensions_ensure_registered();
    const int options = CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART | CMARK_OPT_UNSAFE;
    for (auto _ : state) {
        cmark_parser *parser = cmark_parser_new(options);
        for (const char *name : {"table", "strikethrough", "tasklist"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, text.constData(), size_t(text.size()));
        cmark_node *document = cmark_parser_finish(parser);
        char *html =
            cmark_render_html(document, options, cmark_parser_get_syntax_extensions(parser));
        benchmark::DoNotOptimize(html);
        std::free(html);
        cmark_node_free(document);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_CmarkParseAndRender)->Unit(benchmark::kMillisecond);

// Prints the usual table and keeps each benchmark's time per iteration (the
// median when the runs are repeated).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("BM_RenderHTML");
    const auto theirs = reporter.times.find("BM_CmarkParseAndRender");
    if (ours != reporter.times.end() && theirs != reporter.times.end() && theirs->second > 0)
        std::printf("renderHTML / cmark-gfm parse+render on %lld bytes: %.2fx\n",
                    static_cast<long long>(note().toUtf8().size()), ours->second / theirs->second);
    benchmark::Shutdown();
    return 0;
}
