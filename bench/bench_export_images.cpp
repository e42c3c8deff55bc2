// Exports of a note that shows one 2 MB photograph many times (a gallery
// note that repeats a picture, or a note pasted together from others): 40,
// 160 and 400 references to the same local file, as HTML, as the PDF's
// page (built, not printed) and as EPUB. Each export runs in a child
// process of its own under a 3 GB address-space limit, so that its peak
// memory is its own and an export that runs out of memory ends only its
// child; the figures are its wall time, its processor time and its peak
// resident memory, or how it ended. Each case is one pair (an export of
// the old kind took most of a minute), back to back: the export, then the
// least any export of the note does (the note rendered without images, the
// file read and encoded once), in a child of the same kind. Load average
// before and after.
#include "AlternatingPair.h"
#include "Export/EPUBExporter.h"
#include "Export/ExportError.h"
#include "Export/HTMLExporter.h"
#include "Export/PDFExporter.h"
#include "MachineFigures.h"
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/MarkdownParserService.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <new>
#include <string>

namespace {

constexpr qsizetype imageBytes = 2 * 1024 * 1024;
constexpr rlim_t addressSpaceLimit = rlim_t(3) * 1024 * 1024 * 1024;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Bytes that do not compress, as a photograph's do not.
QString photographPath()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("photograph.png"));
        QByteArray bytes(imageBytes, Qt::Uninitialized);
        quint64 state = 0x9E3779B97F4A7C15ull;
        for (char &byte : bytes) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = char(state >> 56);
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            std::abort();
        return file;
    }();
    return path;
}

// A short line of prose before each reference, as a note that repeats a
// picture between its paragraphs has.
Note galleryNote(int references)
{
    Note note;
    note.id = QUuid::createUuid();
    note.title = QStringLiteral("Galeria");
    for (int i = 0; i < references; ++i)
        note.content += QStringLiteral("Dzień %1.\n\n![zdjęcie](%2)\n\n")
                            .arg(QString::number(i + 1), photographPath());
    return note;
}

enum class Format { html, pdfPage, epub };

qsizetype exportOnce(Format format, const Note &note)
{
    ExportOptions options;
    switch (format) {
    case Format::html:
        options.format = ExportFormat::html;
        return HTMLExporter::exportBytes(note, options, Theme::light(), nullptr).size();
    case Format::pdfPage:
        return PDFExporter::page(note, options, Theme::light(), nullptr).size();
    case Format::epub:
        options.format = ExportFormat::epub;
        return EPUBExporter::exportBytes(note, options, Theme::light(), nullptr).size();
    }
    return 0;
}

// The least work: the note without its images, and the file read and
// encoded once.
qsizetype leastWork(const Note &note)
{
    const QString body = MarkdownParserService().renderHTML(note.content);
    const std::optional<QByteArray> bytes = HtmlImagePasses::readLocalImageFile(photographPath());
    return body.size() + (bytes ? HtmlImagePasses::dataUri(QStringLiteral("image/png"), *bytes).size() : 0);
}

double seconds(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

struct Figures
{
    double wallMs = 0;
    double cpuMs = 0;
    double peakMb = 0;
    // "ok", "refused" (an ExportError), "out of memory" (std::bad_alloc
    // caught) or how the child ended.
    std::string outcome;
};

struct ChildReport
{
    double wallMs;
    double cpuMs;
    int outcome; // 0 ok, 1 refused, 2 out of memory
};

Figures inChild(const std::function<qsizetype()> &work)
{
    int channel[2];
    if (pipe(channel) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const rlimit limit{addressSpaceLimit, addressSpaceLimit};
        setrlimit(RLIMIT_AS, &limit);
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        ChildReport report{0, 0, 0};
        try {
            benchmark::DoNotOptimize(work());
        } catch (const ExportError &) {
            report.outcome = 1;
        } catch (const std::bad_alloc &) {
            report.outcome = 2;
        }
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &end);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        report.wallMs = double(end.tv_sec - start.tv_sec) * 1e3 +
            double(end.tv_nsec - start.tv_nsec) / 1e6;
        report.cpuMs = (seconds(after.ru_utime) + seconds(after.ru_stime) -
                        seconds(before.ru_utime) - seconds(before.ru_stime)) *
            1e3;
        if (write(channel[1], &report, sizeof report) != ssize_t(sizeof report))
            _exit(3);
        _exit(0);
    }
    close(channel[1]);
    ChildReport report{0, 0, -1};
    const bool reported = read(channel[0], &report, sizeof report) == ssize_t(sizeof report);
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Figures figures;
    figures.peakMb = double(usage.ru_maxrss) / 1024.0;
    if (!reported) {
        figures.outcome = WIFSIGNALED(status)
            ? "ended by signal " + std::to_string(WTERMSIG(status))
            : "ended with status " + std::to_string(WEXITSTATUS(status));
        return figures;
    }
    figures.wallMs = report.wallMs;
    figures.cpuMs = report.cpuMs;
    figures.outcome = report.outcome == 0 ? "ok" : report.outcome == 1 ? "refused" : "out of memory";
    return figures;
}

void BM_RepeatedImage(benchmark::State &state, Format format)
{
    const Note note = galleryNote(int(state.range(0)));
    Figures exported;
    Figures least;
    qint64 pairs = 0;
    std::string outcome;
    for (auto _ : state) {
        runAlternating(
            pairs,
            [&] {
                const Figures f = inChild([&] { return exportOnce(format, note); });
                exported.wallMs += f.wallMs;
                exported.cpuMs += f.cpuMs;
                exported.peakMb = std::max(exported.peakMb, f.peakMb);
                outcome = f.outcome;
                state.SetIterationTime(f.wallMs / 1e3);
            },
            [&] {
                const Figures f = inChild([&] { return leastWork(note); });
                least.wallMs += f.wallMs;
                least.cpuMs += f.cpuMs;
                least.peakMb = std::max(least.peakMb, f.peakMb);
            });
    }
    const double n = double(state.iterations());
    state.counters["export_wall_ms"] = exported.wallMs / n;
    state.counters["export_cpu_ms"] = exported.cpuMs / n;
    state.counters["export_peak_MB"] = exported.peakMb;
    state.counters["least_wall_ms"] = least.wallMs / n;
    state.counters["least_cpu_ms"] = least.cpuMs / n;
    state.counters["least_peak_MB"] = least.peakMb;
    state.counters["note_KB"] = double(note.content.toUtf8().size()) / 1024.0;
    state.SetLabel(outcome);
}

} // namespace

BENCHMARK_CAPTURE(BM_RepeatedImage, html, Format::html)
    ->Arg(40)->Arg(160)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedImage, pdf_page, Format::pdfPage)
    ->Arg(40)->Arg(160)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedImage, epub, Format::epub)
    ->Arg(40)->Arg(160)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    photographPath();
    benchmark::Initialize(&argc, argv);
    const std::string loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("load average before: %s; after: %s\n", loadBefore.c_str(), loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
