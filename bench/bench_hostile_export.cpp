// Notes shaped so that their e-mail text or EPUB chapter could cost more
// than their size: ordered lists nested on one line with start numbers,
// raw HTML tables nested in their cells, quoted preformatted lines. Each
// shape runs at 10, 40 and 160 KB beside an ordinary note of the same
// characters on ordinary lines (the shape's text with its markup brackets
// taken out, in lines of prose), through the same path: Markdown to the
// body, then the e-mail page's plain text or the EPUB chapter. Each
// iteration is one pair, back to back, the order turning. Both sides report
// wall and processor time (this thread's); the machine's load is printed
// before and after. Target: at 160 KB each shape within a few times its
// ordinary note.
#include "AlternatingPair.h"
#include "Export/EmailComposer.h"
#include "Export/XhtmlChapter.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/NoteHtmlBody.h"
#include "Rendering/Theme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

enum class Path { emailText, epubChapter };

struct Shape
{
    const char *name;
    QString piece;
    Path path;
};

const std::vector<Shape> &shapes()
{
    static const std::vector<Shape> list{
        {"nested_ordered_lists", QStringLiteral("7. "), Path::emailText},
        {"nested_raw_tables_email", QStringLiteral("<table><tr><td>word "), Path::emailText},
        {"nested_raw_tables_epub", QStringLiteral("<table><tr><td>word "), Path::epubChapter},
        {"nested_raw_row_text_epub", QStringLiteral("<table><tr>word "), Path::epubChapter},
        {"quoted_preformatted_lines", QStringLiteral(">     let x = 1;\n"), Path::emailText},
        {"nested_quoted_preformatted", QStringLiteral("> > > > > >     code\n"), Path::emailText},
    };
    return list;
}

QString hostileNote(const Shape &shape, qsizetype size)
{
    QString text;
    text.reserve(size + shape.piece.size() + 32);
    while (text.size() < size)
        text += shape.piece;
    return text + QStringLiteral("\n\nLast paragraph.\n");
}

// The same characters as prose: markup brackets out, lines of about 72
// characters, four lines to a paragraph, each line started by a word.
QString ordinaryNote(const QString &hostile)
{
    QString flat = hostile;
    for (QChar &c : flat) {
        if (c == u'<' || c == u'>' || c == u'\n')
            c = u' ';
    }
    QString text;
    text.reserve(flat.size() + flat.size() / 36);
    int lines = 0;
    qsizetype at = 0;
    while (at < flat.size()) {
        const QString line = flat.mid(at, 72).trimmed();
        at += 72;
        text += QStringLiteral("w ") + line + u'\n';
        if (++lines % 4 == 0)
            text += u'\n';
    }
    return text;
}

QString run(Path path, const MarkdownParserService &parser, const QString &markdown)
{
    const QString body = NoteHtmlBody::build(parser, markdown, {});
    if (path == Path::epubChapter)
        return XhtmlChapter(body).body();
    return EmailComposer::plainText(MarkdownParserService::emailDocument(
                                        QStringLiteral("Note"), body, Theme::light().typography))
        .value_or(QString());
}

double threadCpuMs()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1e6;
}

std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().trimmed().toStdString();
}

struct Side
{
    double wallMs = 0;
    double cpuMs = 0;

    template <typename Work>
    void time(Work &&work)
    {
        QElapsedTimer wall;
        const double cpu = threadCpuMs();
        wall.start();
        work();
        wallMs += double(wall.nsecsElapsed()) / 1e6;
        cpuMs += threadCpuMs() - cpu;
    }
};

void pairs(benchmark::State &state, const Shape &shape)
{
    const QString hostile = hostileNote(shape, state.range(0));
    const QString ordinary = ordinaryNote(hostile);
    const MarkdownParserService parser;
    Side hostileSide;
    Side ordinarySide;
    qint64 pair = 0;
    for (auto _ : state) {
        runAlternating(
            pair,
            [&] {
                hostileSide.time(
                    [&] { benchmark::DoNotOptimize(run(shape.path, parser, hostile)); });
            },
            [&] {
                ordinarySide.time(
                    [&] { benchmark::DoNotOptimize(run(shape.path, parser, ordinary)); });
            });
    }
    const auto average = [&state](const char *name, double value) {
        state.counters[name] = benchmark::Counter(value, benchmark::Counter::kAvgIterations);
    };
    average("shape_wall_ms", hostileSide.wallMs);
    average("shape_cpu_ms", hostileSide.cpuMs);
    average("ordinary_wall_ms", ordinarySide.wallMs);
    average("ordinary_cpu_ms", ordinarySide.cpuMs);
    state.counters["shape_to_ordinary"] =
        ordinarySide.cpuMs > 0 ? hostileSide.cpuMs / ordinarySide.cpuMs : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    // Freed memory stays with the process between iterations, as in a
    // program that has exported before: the figures measure the work, not
    // the system's page faults.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    for (const Shape &shape : shapes()) {
        for (const qsizetype kilobytes : {10, 40, 160}) {
            const qsizetype size = kilobytes << 10;
            benchmark::RegisterBenchmark(shape.name, [&shape](benchmark::State &state) {
                pairs(state, shape);
            })
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
    std::printf("load before: %s\n", loadAverage().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("load after: %s\n", loadAverage().c_str());
    return 0;
}
