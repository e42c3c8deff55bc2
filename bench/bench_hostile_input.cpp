// Inputs that once made the renderer's own passes grow with the square of
// the text: each is run at 128 KB to 1 MB, and the fitted complexity printed
// under each group must stay linear (a 1 MB input well under a second).
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/MarkdownParserService.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

QString repeated(const QString &piece, qsizetype size)
{
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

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

} // namespace

BENCHMARK_MAIN();
