// Exports of notes as users write them. The HTML and plain-text exports of a
// 1 MB note are measured beside renderHTML alone on the same note (the
// target: within 2x of it); the PDF of a 100 KB note with two embedded
// images is measured whole, from the exporter's start to the PDF's bytes,
// in a process whose web engine has already started once (the target:
// under 2 s).
#include "Export/HTMLExporter.h"
#include "Export/PDFExporter.h"
#include "Export/TXTExporter.h"
#include "Export/Views/WebEnginePdfRenderer.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Rendering/MarkdownParserService.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Prose, lists, a table, code and a quotation per section, Polish letters
// included, until the note reaches the target size.
QString mixedNote(qsizetype targetBytes, const QStringList &images = {})
{
    QString note;
    int section = 0;
    while (note.toUtf8().size() < targetBytes) {
        ++section;
        const QString n = QString::number(section);
        note += "# Section " + n + ": Zażółć gęślą jaźń\n\n";
        note += "Long prose with *emphasis*, **strong text**, ~~struck~~ words and `inline code`. "
                "The quick brown fox jumps over the lazy dog; \"quoted\" words -- and dashes... "
                "See [the guide](https://example.org/guide#part-" +
            n +
            ") for details. Gęś, żółw i jaźń.\n"
            "A second line of the same paragraph continues the thought and ends here.\n\n";
        if (section <= images.size())
            note += "![Figure " + n + "](" + images.at(section - 1) + "){width=80%}\n\n";
        note += "## Tasks " + n +
            "\n\n- [x] done item\n- [ ] open item with **bold**\n"
            "- plain item\n  - nested item\n  - another nested\n\n";
        note += "| Name | Value | Note |\n|:-----|------:|------|\n";
        for (int row = 0; row < 4; ++row)
            note += "| row " + QString::number(row) + " | " + QString::number(row * section) +
                " | *cell* text |\n";
        note += "\n```cpp\nint main() {\n    return " + n + " < 2 && true;\n}\n```\n\n";
        note += "> A quotation to close the section.\n\n---\n\n";
    }
    return note;
}

Note makeNote(const QString &content)
{
    Note note;
    note.id = QUuid::createUuid();
    note.title = QStringLiteral("Benchmark note");
    note.content = content;
    return note;
}

const Note &megabyteNote()
{
    static const Note note = makeNote(mixedNote(1 << 20));
    return note;
}

// A photograph-like picture: gradients and shapes, saved as PNG.
QString writeImage(const QString &path, int seed)
{
    QImage image(900, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 900, 600);
    gradient.setColorAt(0, QColor::fromHsv(seed * 60 % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 60 + 120) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37 + seed * 11) % 360, 150, 200, 120));
        painter.drawEllipse(QPoint((i * 97) % 900, (i * 53) % 600), 30 + i, 20 + i);
    }
    painter.end();
    image.save(path, "PNG");
    return path;
}

QTemporaryDir &imageDir()
{
    static QTemporaryDir dir;
    return dir;
}

const Note &pdfNote()
{
    static const Note note =
        makeNote(mixedNote(100 * 1024,
                           {writeImage(imageDir().filePath(QStringLiteral("one.png")), 1),
                            writeImage(imageDir().filePath(QStringLiteral("two.png")), 2)}));
    return note;
}

// Runs one exporter to its end.
ExportResult run(Exporter &exporter, const Note &note, const ExportOptions &options)
{
    ExportResult result;
    QEventLoop loop;
    QObject::connect(&exporter, &Exporter::finished, &loop, [&](const ExportResult &r) {
        result = r;
        loop.quit();
    });
    exporter.start(note, options, Theme::light(), nullptr);
    loop.exec();
    return result;
}

void BM_RenderHTMLAlone(benchmark::State &state)
{
    const MarkdownParserService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.renderHTML(megabyteNote().content));
}
BENCHMARK(BM_RenderHTMLAlone)->Unit(benchmark::kMillisecond);

void BM_ExportHTML(benchmark::State &state)
{
    ExportOptions options;
    options.format = ExportFormat::html;
    for (auto _ : state) {
        HTMLExporter exporter;
        benchmark::DoNotOptimize(run(exporter, megabyteNote(), options));
    }
}
BENCHMARK(BM_ExportHTML)->Unit(benchmark::kMillisecond);

void BM_ExportTXT(benchmark::State &state)
{
    ExportOptions options;
    options.format = ExportFormat::txt;
    for (auto _ : state) {
        TXTExporter exporter;
        benchmark::DoNotOptimize(run(exporter, megabyteNote(), options));
    }
}
BENCHMARK(BM_ExportTXT)->Unit(benchmark::kMillisecond);

void BM_ExportPDF(benchmark::State &state)
{
    // Starts the web engine once, outside the measurement.
    {
        PDFExporter warmUp([] { return new WebEnginePdfRenderer; });
        run(warmUp, makeNote(QStringLiteral("warm")), ExportOptions());
    }
    for (auto _ : state) {
        PDFExporter exporter([] { return new WebEnginePdfRenderer; });
        const ExportResult result = run(exporter, pdfNote(), ExportOptions());
        if (!result.succeeded() || result.bytes().isEmpty()) {
            state.SkipWithError(qPrintable(result.errorMessage()));
            break;
        }
        state.counters["pdf_bytes"] = double(result.bytes().size());
    }
}
BENCHMARK(BM_ExportPDF)->Unit(benchmark::kMillisecond)->Iterations(10);

class TimesReporter : public benchmark::ConsoleReporter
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
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto base = reporter.times.find("BM_RenderHTMLAlone");
    if (base != reporter.times.end() && base->second > 0) {
        for (const char *name : {"BM_ExportHTML", "BM_ExportTXT"}) {
            const auto it = reporter.times.find(name);
            if (it != reporter.times.end())
                std::printf("%s / renderHTML alone on %lld bytes: %.2fx\n", name,
                            static_cast<long long>(megabyteNote().content.toUtf8().size()),
                            it->second / base->second);
        }
    }
    const auto pdf = reporter.times.find("BM_ExportPDF");
    if (pdf != reporter.times.end())
        std::printf("PDF of a %lld-byte note with two images: %.0f ms (target < 2000 ms)\n",
                    static_cast<long long>(pdfNote().content.toUtf8().size()), pdf->second);
    benchmark::Shutdown();
    return 0;
}
