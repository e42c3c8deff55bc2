// What the window's store connection reads, timed on the thread that reads
// it, under three settings of that connection: the one the program uses (a
// 2 MiB page cache, no memory map), a 2 MiB cache read through a 256 MiB
// memory map, and the 8 MiB cache with the same map used before. Two acts:
//
//   after a save: one note saved through another connection (as the
//     editor's writer saves), then the whole list read again in the order of
//     the last change and its first screens' rows: the first act after
//     typing, which finds the store changed and drops the connection's
//     cache (and its map);
//   search rows: right after, nothing written between, a query typed key by
//     key ("k", "ka", "kaw", "kawa"); after each key's answer the list reads
//     the rows of its first screens (128 rows), as the list does when an
//     answer replaces it.
//
// Each turn saves, reads the list, then the search's rows; each iteration
// runs the three settings' turns back to back on connections open
// side by side on one copy of the store, the order turning every iteration;
// each act's thread CPU time and wall time are printed per setting as the
// median over the iterations, with the machine's load.
//
//   QF_NOTELIST_STORE=<store.sqlite> bench_windowreads
//
// The store (50,000 notes: bench_notelist --make-store) is copied first;
// the given file is never written.
#include "MachineFigures.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Model/SidebarFilter.h"
#include "Store/Model/SortOption.h"
#include "Store/Sqlite/SqliteConnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int firstScreens = 128;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Setting
{
    const char *name;
    int cacheKiB;
    qint64 mapBytes;
};

constexpr std::array<Setting, 3> settings = {{
    {"now: 2 MiB cache, no map", 2048, 0},
    {"2 MiB cache, 256 MiB map", 2048, 268435456},
    {"before: 8 MiB cache, 256 MiB map", 8192, 268435456},
}};

struct Timing
{
    std::vector<double> cpuMs;
    std::vector<double> wallMs;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

template <typename Act>
void timed(Timing &timing, Act &&act)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCpuMs();
    act();
    timing.cpuMs.push_back(threadCpuMs() - cpu);
    timing.wallMs.push_back(double(wall.nsecsElapsed()) / 1e6);
}

QList<QUuid> firstScreensOf(const QList<QUuid> &ids)
{
    return ids.mid(0, std::min<qsizetype>(ids.size(), firstScreens));
}

struct Fixture
{
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<SqliteConnection> writer;
    std::vector<std::unique_ptr<SqliteConnection>> windows;
    // Each prefix's answer, read once beforehand (the search thread's work).
    std::vector<QList<QUuid>> answers;
    QList<QUuid> saved;
    qsizetype nextSaved = 0;
};

std::unique_ptr<Fixture> makeFixture(const QString &source)
{
    auto f = std::make_unique<Fixture>();
    f->path = f->folder.filePath(QStringLiteral("store.sqlite"));
    if (!QFile::copy(source, f->path))
        return nullptr;
    f->writer = std::make_unique<SqliteConnection>(f->path);
    f->writer->execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    f->writer->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    for (const Setting &setting : settings) {
        auto window = std::make_unique<SqliteConnection>(f->path);
        window->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(setting.cacheKiB));
        window->execute(QStringLiteral("PRAGMA mmap_size = %1").arg(setting.mapBytes));
        window->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        f->windows.push_back(std::move(window));
    }
    NoteRowRepository rows(*f->writer);
    const QString query = QStringLiteral("kawa");
    for (qsizetype typed = 1; typed <= query.size(); ++typed)
        f->answers.push_back(rows.searchIDs(query.left(typed)));
    // The notes saved in turn: a few of the newest, as typing touches.
    f->saved = firstScreensOf(
        rows.fetchIDs(SidebarFilter::allNotes(), SortOption::modifiedDate)).mid(0, 16);
    return f;
}

void saveOne(Fixture &f)
{
    NoteRepository notes(*f.writer);
    const QUuid id = f.saved[f.nextSaved++ % f.saved.size()];
    std::optional<Note> note = notes.fetchByID(id);
    if (!note)
        return;
    note->content += QStringLiteral("a");
    note->modifiedAt = QDateTime::currentDateTimeUtc();
    notes.update(*note);
}

void searchRows(Fixture &f, SqliteConnection &window)
{
    NoteRowRepository rows(window);
    for (const QList<QUuid> &answer : f.answers)
        benchmark::DoNotOptimize(rows.fetchRows(firstScreensOf(answer)));
}

void listAfterSave(SqliteConnection &window)
{
    NoteRowRepository rows(window);
    const QList<QUuid> ids = rows.fetchIDs(SidebarFilter::allNotes(), SortOption::modifiedDate);
    benchmark::DoNotOptimize(rows.fetchRows(firstScreensOf(ids)));
}

Fixture *fixture = nullptr;
std::array<Timing, settings.size()> searchTimings;
std::array<Timing, settings.size()> saveTimings;

void BM_WindowReads(benchmark::State &state)
{
    Fixture &f = *fixture;
    int round = 0;
    for (auto _ : state) {
        for (size_t turn = 0; turn < settings.size(); ++turn) {
            const size_t at = (turn + size_t(round)) % settings.size();
            SqliteConnection &window = *f.windows[at];
            saveOne(f);
            timed(saveTimings[at], [&] { listAfterSave(window); });
            // Nothing written since: the search reads what the connection
            // still holds, as typing a query does.
            timed(searchTimings[at], [&] { searchRows(f, window); });
        }
        ++round;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source = qEnvironmentVariable("QF_NOTELIST_STORE");
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr, "bench_windowreads: QF_NOTELIST_STORE names no store "
                             "(bench_notelist --make-store makes one)\n");
        return 1;
    }
    std::unique_ptr<Fixture> made = makeFixture(source);
    if (!made) {
        std::fprintf(stderr, "bench_windowreads: the store could not be copied\n");
        return 1;
    }
    fixture = made.get();
    // Every setting's connection reads once before the timing starts.
    for (const auto &window : fixture->windows)
        listAfterSave(*window);
    benchmark::RegisterBenchmark("BM_WindowReads", BM_WindowReads)
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nThe window's connection, median of %zu turns each: thread CPU time (wall "
                "time) in ms\n",
                searchTimings[0].cpuMs.size());
    std::printf("  %-36s %22s %22s\n", "", "after a save", "search rows");
    for (size_t at = 0; at < settings.size(); ++at) {
        std::printf("  %-36s  %9.2f (%9.2f)  %9.2f (%9.2f)\n", settings[at].name,
                    median(saveTimings[at].cpuMs), median(saveTimings[at].wallMs),
                    median(searchTimings[at].cpuMs), median(searchTimings[at].wallMs));
    }
    std::printf("load before: %s, after: %s\n", loadBefore.c_str(), loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
