// Replies shaped to make the chat's inline formatting grow with the square of
// their length: each is formatted at 64 K to 512 K characters, and the fitted
// complexity printed under each group must stay linear.
#include "Assistant/Formatting/InlineMarkdown.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

void linearRange(benchmark::internal::Benchmark *bench)
{
    bench->RangeMultiplier(2)
        ->Range(64 << 10, 512 << 10)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
}

void format(benchmark::State &state, const QString &piece)
{
    const QString text = piece.repeated(state.range(0) / piece.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(InlineMarkdown::toHtml(text));
    state.SetComplexityN(state.range(0));
}

// Opening brackets that never close.
void BM_ReplyOpeningBrackets(benchmark::State &state)
{
    format(state, QStringLiteral("["));
}
BENCHMARK(BM_ReplyOpeningBrackets)->Apply(linearRange);

// Stars that could close but find nothing to open.
void BM_ReplyLoneClosingStars(benchmark::State &state)
{
    format(state, QStringLiteral("a* "));
}
BENCHMARK(BM_ReplyLoneClosingStars)->Apply(linearRange);

// Ordinary arithmetic.
void BM_ReplyArithmetic(benchmark::State &state)
{
    format(state, QStringLiteral("a * b = 2* c "));
}
BENCHMARK(BM_ReplyArithmetic)->Apply(linearRange);

} // namespace

BENCHMARK_MAIN();
