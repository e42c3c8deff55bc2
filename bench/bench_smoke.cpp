// Measures the cost of the Qt string round trip every note passes through
// between the store (UTF-8) and the editor (UTF-16), as a baseline for the
// other benchmarks' figures.
#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

static void BM_Utf8RoundTrip(benchmark::State &state)
{
    const QByteArray text = QByteArray("Zażółć gęślą jaźń. ").repeated(state.range(0));
    for (auto _ : state) {
        const QString decoded = QString::fromUtf8(text);
        benchmark::DoNotOptimize(decoded.toUtf8());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_Utf8RoundTrip)->Arg(64)->Arg(4096);

BENCHMARK_MAIN();
