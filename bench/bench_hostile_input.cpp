// Inputs that once made the renderer's own passes grow with the square of
// the text: each is run at 128 KB to 1 MB, and the fitted complexity printed
// under each group must stay linear (a 1 MB input well under a second).
//
// Then notes shaped to make the Markdown reading grow faster than the text
// (a run of straight quotes, a table of thousands of columns, quotations
// nested one level deeper on every line), each at 10, 40 and 160 KB beside
// an ordinary note of the same size made of the same kind of characters on
// ordinary lines. Each iteration is one pair, back to back, the order turning
// with every pair; both sides report wall and processor time (this thread's),
// and the shaped note's time as a multiple of the ordinary note's. The paths
// are the preview's HTML, the plain text and the e-mail page's HTML.
#include "AlternatingPair.h"
#include "HostileShapes.h"
#include "ShapeBesideOrdinary.h"
#include "MachineFigures.h"
#include "Platform/MarkdownDocument.h"
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/MarkdownPlainTextRenderer.h"
#include "Rendering/NoteHtmlBody.h"
#include "Rendering/Theme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace {

using namespace HostileShapes;

void linearRange(benchmark::internal::Benchmark *bench)
{
    bench->RangeMultiplier(2)
        ->Range(128 << 10, 1 << 20)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
}

// A web address followed by a long run of closing parentheses.
void BM_AutolinkClosingParentheses(benchmark::State &state)
{
    const QString text = QStringLiteral("http://a") + QString(state.range(0), u')');
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParserService::escapeAndAutolink(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AutolinkClosingParentheses)->Apply(linearRange);

// The same through the whole rendering of a note.
void BM_RenderClosingParentheses(benchmark::State &state)
{
    const QString text = QStringLiteral("see http://a") + QString(state.range(0), u')');
    const MarkdownParserService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.renderHTML(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenderClosingParentheses)->Apply(linearRange);

// A tag name inside another tag's attribute on every line.
void BM_EmailStylesTagInAttribute(benchmark::State &state)
{
    const QString html = repeated(QStringLiteral("<p title=\"<p \">x</p>\n"), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParserService::inlineEmailStyles(html, "Mono"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EmailStylesTagInAttribute)->Apply(linearRange);

// Tags whose ">" never comes, as raw HTML lines of a note pass them through.
void BM_EmailStylesUnclosedParagraphs(benchmark::State &state)
{
    const QString html =
        MarkdownParserService().renderHTML(repeated(QStringLiteral("<p \n"), state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParserService::inlineEmailStyles(html, "Mono"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EmailStylesUnclosedParagraphs)->Apply(linearRange);

void BM_EmailStylesUnclosedPre(benchmark::State &state)
{
    const QString html = repeated(QStringLiteral("<pre \n<pre><code style=\"x\n"), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParserService::inlineEmailStyles(html, "Mono"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EmailStylesUnclosedPre)->Apply(linearRange);

// Raw image tags with a local source that never close.
void BM_EmbedLocalImagesUnclosed(benchmark::State &state)
{
    const QString html = repeated(QStringLiteral("<img src=\"/"), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlImagePasses::embedLocalImages(html));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EmbedLocalImagesUnclosed)->Apply(linearRange);

void BM_EmbedLocalImagesUnclosedQuotes(benchmark::State &state)
{
    const QString html = repeated(QStringLiteral("<img src=\"/a.png>"), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlImagePasses::embedLocalImages(html));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EmbedLocalImagesUnclosedQuotes)->Apply(linearRange);

// The piece repeated on lines of about 72 characters, a blank line after
// every fourth.
QString onOrdinaryLines(const QString &piece, qsizetype size)
{
    QString text;
    text.reserve(size + 80);
    int lines = 0;
    while (text.size() < size) {
        QString line;
        while (line.size() + piece.size() <= 72)
            line += piece;
        text += line.trimmed() + u'\n';
        if (++lines % 4 == 0)
            text += u'\n';
    }
    return text;
}

QString quoteRun(qsizetype size)
{
    return QString(size, u'"') + u'\n';
}

const std::vector<Shape> &shapes()
{
    static const std::vector<Shape> list{
        {"quote_run", quoteRun,
         [](qsizetype size) { return onOrdinaryLines(QStringLiteral("\"x\" "), size); }},
        {"wide_table", wideTable, narrowTables},
        {"quotes_deepening", quotesDeepening, quotesShallow},
    };
    return list;
}

NoteHtmlBody::ImageSources storedImagesOnly()
{
    NoteHtmlBody::ImageSources sources;
    sources.attachmentURI = [](const QUuid &) { return std::optional<QString>(); };
    return sources;
}

const std::vector<Path> &paths()
{
    static const std::vector<Path> list{
        {"preview_html",
         [](const QString &text) {
             benchmark::DoNotOptimize(MarkdownParserService().renderHTML(text));
         }},
        {"plain_text",
         [](const QString &text) {
             benchmark::DoNotOptimize(
                 MarkdownPlainTextRenderer().render(MarkdownDocument::parse(text)));
         }},
        {"email_html",
         [](const QString &text) {
             const QString body =
                 NoteHtmlBody::build(MarkdownParserService(), text, storedImagesOnly());
             benchmark::DoNotOptimize(MarkdownParserService::emailDocument(
                 QStringLiteral("Note"), body, Theme::light().typography));
         }},
    };
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    for (const Shape &shape : shapes()) {
        for (const Path &path : paths()) {
            const std::string name =
                std::string("BM_ShapeBesideOrdinary/") + shape.name + "/" + path.name;
            benchmark::RegisterBenchmark(name.c_str(), shapeBesideOrdinary, shape, path)
                ->Arg(10 << 10)
                ->Arg(40 << 10)
                ->Arg(160 << 10)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("load before: %s\n", loadAverage().c_str());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("load after: %s\n", loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
