// Importing a folder of 2,000 Markdown notes of 2 to 20 KB each, one in ten
// showing one of 200 distinct photographs-like PNGs from a folder beside it,
// as the import runs it (a slice of files per turn of the event loop, the
// notes with their tags and images stored whole or not at all).
//
// Beside it (bare_ms) the floor: the same files read and their texts
// stored as plain rows of a table without index or trigger, in one
// transaction, with the same images read and stored as plain blobs. Ours
// and bare run in pairs, back to back, the order alternating.
//
// The files are read from the page cache unless QF_BENCH_DROP_CACHES=1 is
// set: then the whole machine's page cache is dropped before each run (as
// root, where the system allows it), so the files come from the disk as
// after a restart. That slows everything else on the machine, so it is
// never done unasked. The counter `cold` says whether it happened before
// every run (1) or the figures are cached (0). The first pair is reported
// apart (first_ms) from the later ones.
//
// Each figure comes as wall time (_ms) and CPU time: of the window's
// thread (_thread_cpu_ms, what holds the window) and of the whole process
// (_cpu_ms, reading ahead on other threads included). close_ms is the
// closing of the store after the import, which copies back into the
// database what the write-ahead log still holds (waiting for a copy the
// import started in the background). longest_block_ms is the longest time
// the event loop went without running a timer due every 5 ms during the
// import: how long the window could not respond.
#include "Library/MarkdownImporter.h"
#include "Library/NoteListViewModel.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <time.h>
#include <unistd.h>

namespace {

constexpr int fileCount = 2000;
constexpr int imageCount = 200;

QTemporaryDir *folder = nullptr;

// A picture of its own per index: gradients and shapes with noise, so the
// PNGs are of realistic size and none compresses like another.
QImage picture(int index)
{
    QRandomGenerator random(quint32(1000 + index));
    QImage image(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x * 255 / image.width() + index * 7 + noise) % 256,
                           (y * 255 / image.height() + index * 13 + noise) % 256,
                           (x + y + index * 31) % 256);
        }
    }
    QPainter painter(&image);
    for (int s = 0; s < 12; ++s) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 200, 220));
        painter.drawEllipse(int(random.bounded(700)), int(random.bounded(500)),
                            40 + int(random.bounded(200)), 40 + int(random.bounded(150)));
    }
    return image;
}

void writeFolder()
{
    folder = new QTemporaryDir;
    QDir(folder->path()).mkpath(QStringLiteral("notes/pics"));
    QRandomGenerator random(5);
    const QStringList words = {"projekt", "spotkanie", "zadanie", "notatka", "żółw",   "dom",
                               "praca",   "lista",     "pomysł",  "termin",  "raport", "plan"};
    for (int p = 0; p < imageCount; ++p)
        picture(p).save(folder->filePath(QStringLiteral("notes/pics/p%1.png").arg(p)), "PNG");
    for (int i = 0; i < fileCount; ++i) {
        const int size = 2048 + int(random.bounded(18 * 1024));
        QString text = QStringLiteral("# Notatka %1\n\n").arg(i);
        if (i % 10 == 0)
            text += QStringLiteral("![wykres](pics/p%1.png)\n\n").arg((i / 10) % imageCount);
        while (text.size() < size) {
            for (int w = 0; w < 12; ++w)
                text += words[int(random.bounded(qsizetype(words.size())))] + QLatin1Char(' ');
            text += random.bounded(8) == 0 ? QStringLiteral("#praca/projekt\n\n")
                                           : QStringLiteral("\n");
        }
        QFile file(folder->filePath(QStringLiteral("notes/n%1.md").arg(i)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }
}

// Whoever runs the benchmark asked for cold reads.
bool dropCachesAsked()
{
    return qEnvironmentVariableIntValue("QF_BENCH_DROP_CACHES") == 1;
}

// Drops the page cache; false where the system does not allow it.
bool dropPageCache()
{
    ::sync();
    QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
    return control.open(QIODevice::WriteOnly) && control.write("3\n") == 2 && control.flush();
}

double since(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

double cpuMs(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Wall and CPU time of one run.
struct Times
{
    double wall = 0;
    double threadCpu = 0;
    double cpu = 0;
    double close = 0;
    double longestBlock = 0;

    Times &operator+=(const Times &other)
    {
        wall += other.wall;
        threadCpu += other.threadCpu;
        cpu += other.cpu;
        close += other.close;
        longestBlock = std::max(longestBlock, other.longestBlock);
        return *this;
    }
};

class Stopwatch
{
public:
    Stopwatch()
        : m_wall(std::chrono::steady_clock::now())
        , m_thread(cpuMs(CLOCK_THREAD_CPUTIME_ID))
        , m_process(cpuMs(CLOCK_PROCESS_CPUTIME_ID))
    {
    }
    Times read() const
    {
        return {since(m_wall), cpuMs(CLOCK_THREAD_CPUTIME_ID) - m_thread,
                cpuMs(CLOCK_PROCESS_CPUTIME_ID) - m_process, 0, 0};
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_thread;
    double m_process;
};

// The floor: every file read, its text stored as a plain row, the images it
// names read and stored as plain blobs; one transaction, no index, no
// trigger, nothing derived from the text.
Times bareImport()
{
    QTemporaryDir dir;
    SqliteConnection db(dir.filePath(QStringLiteral("bare.sqlite")));
    db.execute(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                              "CREATE TABLE Note (content TEXT); CREATE TABLE Image (data BLOB)"));
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    const QDir notes(folder->filePath(QStringLiteral("notes")));
    const Stopwatch watch;
    db.execute(QStringLiteral("BEGIN"));
    QDirIterator walk(notes.path(), QDir::Files | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (!path.endsWith(QLatin1String(".md")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        db.prepare(QStringLiteral("INSERT INTO Note (content) VALUES (?1)")).bind(1, text).run();
        for (auto match = image.globalMatch(text); match.hasNext();) {
            QFile picture(notes.filePath(match.next().captured(1)));
            if (picture.open(QIODevice::ReadOnly))
                db.prepare(QStringLiteral("INSERT INTO Image (data) VALUES (?1)"))
                    .bind(1, picture.readAll())
                    .run();
        }
    }
    db.execute(QStringLiteral("COMMIT"));
    return watch.read();
}

Times ourImport(MarkdownImporter::Result &result)
{
    QTemporaryDir dir;
    auto controller =
        std::make_unique<PersistenceController>(dir.filePath(QStringLiteral("qelFolian.sqlite")));
    auto model = std::make_unique<NoteListViewModel>();
    model->configure(controller->viewContext());
    auto importer = std::make_unique<MarkdownImporter>(*model);
    QEventLoop loop;
    QObject::connect(importer.get(), &MarkdownImporter::finished, &loop,
                     [&](const MarkdownImporter::Result &done) {
                         result = done;
                         loop.quit();
                     });
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    auto lastTurn = std::chrono::steady_clock::now();
    double longestBlock = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestBlock = std::max(longestBlock, since(lastTurn));
        lastTurn = std::chrono::steady_clock::now();
    });
    const Stopwatch watch;
    probe.start(5);
    importer->start({folder->filePath(QStringLiteral("notes"))}, std::nullopt);
    loop.exec();
    Times times = watch.read();
    probe.stop();
    times.longestBlock = std::max(longestBlock, since(lastTurn));
    const auto closing = std::chrono::steady_clock::now();
    importer.reset();
    model.reset();
    // A checkpoint the import left running in the background ends with
    // the store.
    controller.reset();
    times.close = since(closing);
    return times;
}

void BM_ImportFolder(benchmark::State &state)
{
    Times ours;
    Times bare;
    Times firstOurs;
    Times firstBare;
    bool cold = dropCachesAsked();
    int pair = 0;
    MarkdownImporter::Result result;
    for (auto _ : state) {
        Times oursRun;
        Times bareRun;
        for (int turn = 0; turn < 2; ++turn) {
            if (cold)
                cold = dropPageCache();
            if ((turn == 0) == (pair % 2 == 0))
                oursRun = ourImport(result);
            else
                bareRun = bareImport();
        }
        if (pair++ == 0) {
            firstOurs = oursRun;
            firstBare = bareRun;
        } else {
            ours += oursRun;
            bare += bareRun;
        }
    }
    const double later = std::max(1, pair - 1);
    const auto average = [&](double sum, double first) { return pair > 1 ? sum / later : first; };
    state.counters["files"] = result.importedFiles;
    state.counters["images"] = result.importedImages;
    state.counters["cold"] = cold ? 1 : 0;
    state.counters["first_ms"] = firstOurs.wall;
    state.counters["first_bare_ms"] = firstBare.wall;
    state.counters["ours_ms"] = average(ours.wall, firstOurs.wall);
    state.counters["ours_thread_cpu_ms"] = average(ours.threadCpu, firstOurs.threadCpu);
    state.counters["ours_cpu_ms"] = average(ours.cpu, firstOurs.cpu);
    state.counters["close_ms"] = average(ours.close, firstOurs.close);
    state.counters["longest_block_ms"] = std::max(ours.longestBlock, firstOurs.longestBlock);
    state.counters["bare_ms"] = average(bare.wall, firstBare.wall);
    state.counters["bare_thread_cpu_ms"] = average(bare.threadCpu, firstBare.threadCpu);
    state.counters["bare_cpu_ms"] = average(bare.cpu, firstBare.cpu);
    state.counters["ratio"] = state.counters["ours_ms"] / state.counters["bare_ms"];
}

} // namespace

BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    writeFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete folder;
    return 0;
}
