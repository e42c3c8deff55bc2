// Exports of notes as users write them. The HTML and plain-text exports of a
// 1 MB note are measured beside renderHTML alone on the same note (the
// target: within 2x of it). The PDF of a 100 KB note with two embedded
// images is measured whole, from the exporter's start to the PDF's bytes,
// in a process whose web engine is already running (as the editor's preview
// has it running): the first export of a session, which sets up the PDF
// engine's profile and page (target < 2.5 s), apart from the later ones,
// which reuse them (target < 1.5 s). Each export is paired with the web
// engine alone printing the same page as it is built (built, served, loaded
// and printed on the same sheet, with nothing of the exporter around it:
// as every export printed its page before pages were left out of screen
// media), back to back with the order alternating; the engine's load and
// print are reported apart, with the PDF's page count. Both sides report
// their wall time and the processor time of every process involved: this
// one and the web engine's helper processes, children of children included.
#include "AlternatingPair.h"
#include "Export/HTMLExporter.h"
#include "Export/PDFExporter.h"
#include "Export/TXTExporter.h"
#include "Export/Views/PdfPrintEngine.h"
#include "Export/Views/WebEnginePdfRenderer.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Rendering/MarkdownParserService.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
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

// Processor time in milliseconds of this process and all its descendants,
// living ones from /proc and ended ones through their parents' counts of
// waited-for children.
double cpuMsOfProcessTree()
{
    struct Stat
    {
        qint64 parent = 0;
        double ticks = 0;
    };
    QHash<qint64, Stat> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readAll();
        // The command name is in parentheses and may hold spaces.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // After the name: state(0) ppid(1) ... utime(11) stime(12) cutime(13) cstime(14).
        if (fields.size() < 15)
            continue;
        processes.insert(pid,
                         Stat{fields.at(1).toLongLong(),
                              fields.at(11).toDouble() + fields.at(12).toDouble() +
                                  fields.at(13).toDouble() + fields.at(14).toDouble()});
    }
    const qint64 self = getpid();
    double ticks = 0;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        qint64 pid = it.key();
        for (int depth = 0; depth < 16 && pid > 1 && pid != self; ++depth)
            pid = processes.value(pid).parent;
        if (pid == self)
            ticks += it.value().ticks;
    }
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double cpuMsOfThisProcess()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1e6;
}

// The web engine running before any export, as the editor's preview has it
// running: a page of another profile, kept until the benchmarks end.
struct RunningWebEngine
{
    QWebEngineProfile *profile = nullptr;
    QWebEnginePage *page = nullptr;

    void start()
    {
        if (page)
            return;
        profile = new QWebEngineProfile;
        page = new QWebEnginePage(profile);
        QEventLoop loop;
        QObject::connect(page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
        page->setHtml(QStringLiteral("<p>preview</p>"));
        loop.exec();
    }
    // The page goes before its profile.
    void stop()
    {
        delete page;
        delete profile;
        page = nullptr;
        profile = nullptr;
    }
};
RunningWebEngine runningWebEngine;

// The page and the sheet of the benchmark's PDF, built as the exporter
// builds them.
QString pdfPage()
{
    return PDFExporter::page(pdfNote(), ExportOptions(), Theme::light(), nullptr);
}

QPageLayout pdfLayout()
{
    const ExportOptions options;
    const qreal margin = PDFExporter::sheetMargin(PDFExporter::paper(options, Theme::light()));
    return QPageLayout(QPageSize(PageSizeValues::sizeInPoints(options.pageSize), QPageSize::Point),
                       QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin),
                       QPageLayout::Point);
}

// The pages of a PDF as the engine writes it: one page object each.
int pageCount(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++count;
    return count;
}

// The baseline: the web engine alone printing the same page as it is built,
// with nothing of the exporter around it. A profile with the PDF engine's settings that
// matter for the work (script off, backgrounds printed), the page served
// through the same scheme with the same policy, loaded and printed with the
// same sheet. It builds the page as the exporter does, so both do the same
// work from the note to the PDF's bytes.
class EngineAlone
{
public:
    ~EngineAlone()
    {
        delete m_page;
        delete m_profile;
    }

    // One PDF; the load and the print apart, in milliseconds of wall time.
    QByteArray print(double &loadMs, double &printMs)
    {
        if (!m_profile) {
            m_profile = new QWebEngineProfile;
            m_profile->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
            m_profile->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
            m_page = new QWebEnginePage(m_profile);
        }
        QElapsedTimer wall;
        wall.start();
        PageSchemeHandler *handler = PageSchemeHandler::forProfile(m_profile);
        const QUrl url = handler->publish(pdfPage(), WebEnginePdfRenderer::contentSecurityPolicy());
        QEventLoop loop;
        const QMetaObject::Connection loaded =
            QObject::connect(m_page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
        m_page->load(url);
        loop.exec();
        QObject::disconnect(loaded);
        handler->withdraw(url);
        loadMs = double(wall.nsecsElapsed()) / 1e6;
        QByteArray pdf;
        m_page->printToPdf(
            [&](const QByteArray &bytes) {
                pdf = bytes;
                loop.quit();
            },
            pdfLayout());
        loop.exec();
        printMs = double(wall.nsecsElapsed()) / 1e6 - loadMs;
        return pdf;
    }

private:
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
};

// Figures of one side of a pair, summed over the iterations.
struct Side
{
    double wallMs = 0;
    double cpuAllMs = 0;
    double cpuMainMs = 0;
};

void setAverages(benchmark::State &state, const char *prefix, const Side &side)
{
    const std::string name(prefix);
    state.counters[name + "wall_ms"] =
        benchmark::Counter(side.wallMs, benchmark::Counter::kAvgIterations);
    state.counters[name + "cpu_all_ms"] =
        benchmark::Counter(side.cpuAllMs, benchmark::Counter::kAvgIterations);
    state.counters[name + "cpu_main_ms"] =
        benchmark::Counter(side.cpuMainMs, benchmark::Counter::kAvgIterations);
}

// Pairs of one PDF export and the engine alone printing the same page, back
// to back, the order alternating from one pair to the next. The exporter's
// wall time is the benchmark's time; both sides' wall and processor times,
// and the engine's load and print apart, are counters. With fresh set, each
// pair starts both sides anew (a session's first PDF: profile and page
// made); otherwise both keep theirs from a first, untimed PDF on.
void pairedPdfExports(benchmark::State &state, bool fresh)
{
    runningWebEngine.start();
    auto keptEngine = std::make_unique<PdfPrintEngine>();
    auto keptAlone = std::make_unique<EngineAlone>();
    if (!fresh) {
        PDFExporter first([&] { return keptEngine->makeRenderer(); });
        run(first, pdfNote(), ExportOptions());
        double load = 0;
        double print = 0;
        keptAlone->print(load, print);
    }
    Side ours;
    Side alone;
    double aloneLoadMs = 0;
    double alonePrintMs = 0;
    int pages = 0;
    qint64 pair = 0;
    for (auto _ : state) {
        std::unique_ptr<PdfPrintEngine> freshEngine;
        std::unique_ptr<EngineAlone> freshAlone;
        if (fresh) {
            freshEngine = std::make_unique<PdfPrintEngine>();
            freshAlone = std::make_unique<EngineAlone>();
        }
        PdfPrintEngine &engine = fresh ? *freshEngine : *keptEngine;
        EngineAlone &baseline = fresh ? *freshAlone : *keptAlone;
        ExportResult result;
        auto runOurs = [&] {
            const double allBefore = cpuMsOfProcessTree();
            const double mainBefore = cpuMsOfThisProcess();
            QElapsedTimer wall;
            wall.start();
            PDFExporter exporter([&engine] { return engine.makeRenderer(); });
            result = run(exporter, pdfNote(), ExportOptions());
            const double ms = double(wall.nsecsElapsed()) / 1e6;
            state.SetIterationTime(ms / 1e3);
            ours.wallMs += ms;
            ours.cpuMainMs += cpuMsOfThisProcess() - mainBefore;
            ours.cpuAllMs += cpuMsOfProcessTree() - allBefore;
        };
        QByteArray baselinePdf;
        auto runAlone = [&] {
            const double allBefore = cpuMsOfProcessTree();
            const double mainBefore = cpuMsOfThisProcess();
            double load = 0;
            double print = 0;
            baselinePdf = baseline.print(load, print);
            alone.wallMs += load + print;
            aloneLoadMs += load;
            alonePrintMs += print;
            alone.cpuMainMs += cpuMsOfThisProcess() - mainBefore;
            alone.cpuAllMs += cpuMsOfProcessTree() - allBefore;
        };
        runAlternating(pair, runOurs, runAlone);
        if (!result.succeeded() || result.bytes().isEmpty()) {
            state.SkipWithError(qPrintable(result.errorMessage()));
            break;
        }
        if (baselinePdf.isEmpty()) {
            state.SkipWithError("The engine alone made no PDF");
            break;
        }
        pages = pageCount(result.bytes());
        state.counters["pdf_bytes"] = double(result.bytes().size());
    }
    setAverages(state, "", ours);
    setAverages(state, "engine_", alone);
    state.counters["engine_load_ms"] =
        benchmark::Counter(aloneLoadMs, benchmark::Counter::kAvgIterations);
    state.counters["engine_print_ms"] =
        benchmark::Counter(alonePrintMs, benchmark::Counter::kAvgIterations);
    state.counters["pages"] = pages;
}

// The first PDF of a session: the engine's profile and page are made.
void BM_ExportPDF_First(benchmark::State &state)
{
    pairedPdfExports(state, true);
}
BENCHMARK(BM_ExportPDF_First)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// Later PDFs of the same session: the engine's profile and page are reused.
void BM_ExportPDF_Later(benchmark::State &state)
{
    pairedPdfExports(state, false);
}
BENCHMARK(BM_ExportPDF_Later)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

class TimesReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
            counters[run.run_name.function_name] = run.counters;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, benchmark::UserCounters> counters;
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
    for (const auto &[name, target] :
         {std::pair<const char *, int>{"BM_ExportPDF_First", 2500}, {"BM_ExportPDF_Later", 1500}}) {
        const auto pdf = reporter.times.find(name);
        if (pdf == reporter.times.end())
            continue;
        std::printf("%s: PDF of a %lld-byte note with two images: %.0f ms wall (target < %d "
                    "ms)\n",
                    name, static_cast<long long>(pdfNote().content.toUtf8().size()), pdf->second,
                    target);
        const benchmark::UserCounters &counters = reporter.counters[name];
        const auto value = [&counters](const char *key) {
            const auto it = counters.find(key);
            return it == counters.end() ? 0.0 : it->second.value;
        };
        std::printf("  the web engine alone, same page, paired: %.0f ms wall (load %.0f + print "
                    "%.0f) for %.0f pages; processor time of all processes: exporter %.0f ms, "
                    "engine alone %.0f ms\n",
                    value("engine_wall_ms"), value("engine_load_ms"), value("engine_print_ms"),
                    value("pages"), value("cpu_all_ms"), value("engine_cpu_all_ms"));
    }
    runningWebEngine.stop();
    benchmark::Shutdown();
    return 0;
}
