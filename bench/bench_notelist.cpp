// What the notes list's own thread does at 50,000 notes, through the real
// controller: the stretch of the thread's CPU time it is held (blocked_ms) for the
// user's common acts (a sidebar filter, a sort, Ctrl+N, a search), with the
// first screen of rows read as the list paints it. Each act is set beside
// the bare store query it needs (bare_ms), timed in the same iteration with
// the order alternating; a search also beside running it on the window's
// thread as the list did before its searches had a thread of their own
// (inline_ms). The store is built once; QF_NOTELIST_STORE names a file to
// keep it in between runs (it is built there when missing).
#include "AlternatingPair.h"
#include "Library/NoteListController.h"
#include "Library/NoteListPrompts.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteTransaction.h"

#include "GapProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <time.h>

namespace {

class SilentPrompts : public NoteListPrompts
{
public:
    bool confirmDeletePermanently(const QString &) override { return true; }
    UpgradeChoice chooseUpgradeText(const QString &, const QString &) override
    {
        return UpgradeChoice::cancel;
    }
    QStringList chooseFilesToOpen() override { return {}; }
    QStringList chooseImportFiles() override { return {}; }
    QString chooseImportFolder() override { return {}; }
    void showImportSummary(bool, const QString &) override { }
    void showFilesNotOpened(const QString &) override { }
    void showNoteNotCreated(const QString &) override { }
    void showChangeRefused(const QString &) override { }
    void revealInFileManager(const QString &) override { }
};

constexpr int noteCount = 50000;
const QStringList tagPaths = {"projekt", "projekt/alfa",    "projekt/beta", "dom",     "dom/zakupy",
                              "praca",   "praca/spotkania", "projektant",   "książki", "muzyka"};

// Made-up words drawn with a skew, as real text has a few common words.
QStringList words()
{
    const QStringList syllables = {"ka", "wa", "żó", "ła", "mi", "sz", "ro", "ść",
                                   "ne", "po", "tr", "ąb", "le", "gę", "dy", "ni"};
    QRandomGenerator random(3);
    QStringList result;
    for (int i = 0; i < 3000; ++i) {
        QString word;
        for (int s = 0, n = 1 + int(random.bounded(4)); s < n; ++s)
            word += syllables[int(random.bounded(qsizetype(syllables.size())))];
        result.append(word);
    }
    return result;
}

void fill(SqliteConnection &db)
{
    QRandomGenerator random(11);
    FolderRepository folders(db);
    QList<QUuid> folderIDs;
    for (int i = 0; i < 20; ++i)
        folderIDs.append(folders.createFolder(QStringLiteral("Folder %1").arg(i)).id);
    SqliteTransaction transaction(db);
    QList<QUuid> tagIDs;
    for (const QString &path : tagPaths)
        tagIDs.append(TagEntity::findOrCreate(db, path).id);
    const QStringList vocabulary = words();
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < noteCount; ++i) {
        QStringList text;
        for (int w = 0, n = 150 + int(random.bounded(300)); w < n; ++w) {
            const double u = random.generateDouble();
            text.append(vocabulary[int(u * u * u * double(vocabulary.size()))]);
        }
        const int first = int(random.bounded(qsizetype(tagPaths.size())));
        const int second = int(random.bounded(qsizetype(tagPaths.size())));
        NoteEntity note;
        note.id = QUuid::createUuid();
        note.title = QStringLiteral("Notatka %1").arg(i);
        note.content =
            QStringLiteral("# %1\n\n%2\n\n#%3 #%4\n")
                .arg(note.title, text.join(QLatin1Char(' ')), tagPaths[first], tagPaths[second]);
        note.createdAt = start.addSecs(i * 60);
        note.modifiedAt = start.addSecs(qint64(random.bounded(noteCount)) * 60);
        note.wordCount = int(text.size());
        note.isPinned = i % 50 == 0;
        note.isArchived = i % 10 == 1;
        note.isTrashed = i % 20 == 2;
        note.insert(db);
        NoteEntity::setTagIDs(db, note.id, {tagIDs[first], tagIDs[second]});
        if (i % 3 != 0)
            NoteEntity::setFolderIDs(db, note.id, {folderIDs[i % folderIDs.size()]});
    }
    transaction.commit();
    db.execute(QStringLiteral("ANALYZE"));
}

// The ids of this process's threads named `name`.
QList<int> threadsNamed(const QByteArray &name)
{
    QList<int> ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ids.append(task.toInt());
    }
    return ids;
}

// CPU time, in milliseconds, of the threads named `name` (the search
// threads of every list alive).
double namedThreadsCpuMs(const QByteArray &name)
{
    double total = 0;
    for (const int id : threadsNamed(name)) {
        // The kernel's clock of one thread of this process, by its id.
        const clockid_t clock = clockid_t((~clockid_t(id) << 3) | 6);
        timespec now{};
        if (clock_gettime(clock, &now) == 0)
            total += double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    return total;
}

// Lets a list made just now finish what its search reads ahead after
// start-up, so that the acts measured later see a session past it: at
// least 2.5 s, then until the thread that reads ahead has ended (where the
// search thread reads ahead itself, until its CPU time stops moving).
void waitForReadAhead()
{
    QElapsedTimer since, still;
    since.start();
    still.start();
    double last = -1;
    while (since.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
        const double cpu = namedThreadsCpuMs("noteSearch");
        if (cpu != last) {
            last = cpu;
            still.restart();
        }
        if (since.elapsed() >= 2500 && still.elapsed() >= 300 && threadsNamed("noteSearchWarmU").isEmpty())
            return;
    }
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<PersistenceController> store;
    AppState state;
    AppNotifications notifications;
    PendingLocalFiles pending;
    SilentPrompts prompts;
    std::unique_ptr<NoteListController> list;
    std::unique_ptr<NoteRowRepository> rows;
    Folder folder;

    Fixture()
    {
        QString path = qEnvironmentVariable("QF_NOTELIST_STORE");
        if (path.isEmpty())
            path = dir.filePath(QStringLiteral("qelFolian.sqlite"));
        const bool fresh = !QFileInfo::exists(path);
        store = std::make_unique<PersistenceController>(path);
        if (fresh)
            fill(store->viewContext());
        folder = FolderRepository(store->viewContext()).fetchAllFolders().first();
        rows = std::make_unique<NoteRowRepository>(store->viewContext());
        list = std::make_unique<NoteListController>(state, notifications, pending, prompts);
        list->initialLoad(store->viewContext());
        waitForReadAhead();
    }
};

Fixture *fixture()
{
    static Fixture *made = new Fixture;
    return made;
}

// Reads the first screen of rows, as the list does when it paints.
void paintFirstScreen()
{
    NoteListViewModel &model = fixture()->list->model();
    for (int i = 0; i < std::min(30, model.count()); ++i)
        benchmark::DoNotOptimize(model.row(i));
}

// Runs an act on this thread, then the event loop until `done`; the
// longest single stretch of this thread's CPU time, in milliseconds. The
// loop sleeps between events, as the program's does (a tick every 5 ms
// looks at `done`), so it takes no core from the threads it waits for.
double blockedMs(const std::function<void()> &act, const std::function<bool()> &done)
{
    QTimer tick;
    tick.start(5);
    double start = threadCpuMs();
    act();
    double longest = threadCpuMs() - start;
    while (!done()) {
        start = threadCpuMs();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longest = std::max(longest, threadCpuMs() - start);
    }
    return longest;
}

// CPU time of every thread of the process, in milliseconds.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double timedMs(const std::function<void()> &act, double *wallMs = nullptr)
{
    QElapsedTimer wall;
    wall.start();
    const double start = threadCpuMs();
    act();
    const double cpu = threadCpuMs() - start;
    if (wallMs)
        *wallMs += double(wall.nsecsElapsed()) / 1e6;
    return cpu;
}

// One act beside its bare query, the order alternating per iteration; the
// thread's CPU time and, beside it, the wall time (which on a loaded
// machine also counts waiting for a core).
void pair(benchmark::State &state, const std::function<void()> &prepare,
          const std::function<void()> &act, const std::function<void()> &bare)
{
    double ours = 0, base = 0, worst = 0, oursWall = 0, baseWall = 0;
    int n = 0;
    for (auto _ : state) {
        prepare();
        const auto measureOurs = [&] {
            const double ms = timedMs(
                [&] {
                    act();
                    paintFirstScreen();
                },
                &oursWall);
            ours += ms;
            worst = std::max(worst, ms);
        };
        const auto measureBare = [&] { base += timedMs(bare, &baseWall); };
        runAlternating(n, measureOurs, measureBare);
        state.SetIterationTime(0);
    }
    state.counters["blocked_ms"] = ours / n;
    state.counters["blocked_max_ms"] = worst;
    state.counters["bare_ms"] = base / n;
    state.counters["blocked_wall_ms"] = oursWall / n;
    state.counters["bare_wall_ms"] = baseWall / n;
}

void BM_Filter_Tag(benchmark::State &state)
{
    Fixture &f = *fixture();
    const Tag tag(Tag::pathId(tagPaths[0]), tagPaths[0], tagPaths[0]);
    pair(
        state, [&] { f.state.setSidebarFilter(SidebarFilter::allNotes()); },
        [&] { f.state.setSidebarFilter(SidebarFilter::tag(tag)); },
        [&] {
            benchmark::DoNotOptimize(
                f.rows->fetchIDs(SidebarFilter::tag(tag), SortOption::modifiedDate));
        });
}

void BM_Filter_Folder(benchmark::State &state)
{
    Fixture &f = *fixture();
    pair(
        state, [&] { f.state.setSidebarFilter(SidebarFilter::allNotes()); },
        [&] { f.state.setSidebarFilter(SidebarFilter::folder(f.folder)); },
        [&] {
            benchmark::DoNotOptimize(
                f.rows->fetchIDs(SidebarFilter::folder(f.folder), SortOption::modifiedDate));
        });
}

void BM_Filter_AllNotes(benchmark::State &state)
{
    Fixture &f = *fixture();
    pair(
        state, [&] { f.state.setSidebarFilter(SidebarFilter::trash()); },
        [&] { f.state.setSidebarFilter(SidebarFilter::allNotes()); },
        [&] {
            benchmark::DoNotOptimize(
                f.rows->fetchIDs(SidebarFilter::allNotes(), SortOption::modifiedDate));
        });
}

// Changing the sort order to `sort`, from the default one (from titles when
// `sort` is the default).
void BM_Sort(benchmark::State &state, SortOption sort)
{
    Fixture &f = *fixture();
    const SortOption from =
        sort == SortOption::modifiedDate ? SortOption::title : SortOption::modifiedDate;
    pair(
        state,
        [&] {
            f.state.setSidebarFilter(SidebarFilter::allNotes());
            f.state.setSortOption(from);
        },
        [&] { f.state.setSortOption(sort); },
        [&] { benchmark::DoNotOptimize(f.rows->fetchIDs(SidebarFilter::allNotes(), sort)); });
    f.state.setSortOption(SortOption::modifiedDate);
}

void BM_NewNote(benchmark::State &state)
{
    Fixture &f = *fixture();
    QList<QUuid> made;
    pair(
        state, [&] { f.state.setSidebarFilter(SidebarFilter::allNotes()); },
        [&] {
            f.list->createNewNote();
            made.append(f.state.selectedNoteID());
        },
        [&] {
            NoteEntity entity;
            entity.id = QUuid::createUuid();
            entity.content = QStringLiteral("# \n");
            entity.createdAt = entity.modifiedAt = QDateTime::currentDateTimeUtc();
            entity.insert(f.store->viewContext());
            made.append(entity.id);
        });
    NoteRepository notes(f.store->viewContext());
    for (const QUuid &id : made)
        notes.deleteNote(id);
    f.state.setSidebarFilter(SidebarFilter::trash());
    f.state.setSidebarFilter(SidebarFilter::allNotes());
}

// A query as typed: the window's thread is held only while the answer is
// put in the list, against searching on that thread.
void BM_Search(benchmark::State &state, const QString &query)
{
    Fixture &f = *fixture();
    double ours = 0, inline_ = 0, worst = 0, latency = 0;
    int n = 0;
    for (auto _ : state) {
        f.state.setSearchQuery(QString());
        const auto measureOurs = [&] {
            const QList<QUuid> before = f.list->model().noteIDs();
            QElapsedTimer total;
            total.start();
            const double ms = blockedMs(
                [&] {
                    f.state.setSearchQuery(query);
                    f.list->searchNow();
                },
                [&] { return f.list->model().noteIDs() != before; });
            paintFirstScreen();
            latency += double(total.nsecsElapsed()) / 1e6;
            ours += ms;
            worst = std::max(worst, ms);
            f.state.setSearchQuery(QString());
        };
        const auto measureInline = [&] {
            inline_ += timedMs([&] {
                f.list->model().search(query);
                paintFirstScreen();
            });
            f.state.setSearchQuery(QString());
            f.list->refresh();
        };
        runAlternating(n, measureOurs, measureInline);
        state.SetIterationTime(0);
    }
    state.counters["blocked_ms"] = ours / n;
    state.counters["blocked_max_ms"] = worst;
    state.counters["answer_ms"] = latency / n;
    state.counters["inline_ms"] = inline_ / n;
}

// A query typed key by key, `keyGapMs` apart, as a user types it: how long
// after the last key the list shows the answer to the whole query (the
// typing pause included), each key's query replacing the one before, and
// the longest the window's thread was held meanwhile. The answer counts
// when the list says it holds the answer to the last query: a shorter
// query's answer may hold the same notes and be in the list before.
void BM_SearchAsTyped(benchmark::State &state, const QString &query, int keyGapMs)
{
    Fixture &f = *fixture();
    const QList<QUuid> expected = f.rows->searchIDs(query);
    double latency = 0, latest = 0, worst = 0, cpu = 0;
    int n = 0;
    bool answered = false;
    const QMetaObject::Connection answers = QObject::connect(
        f.list.get(), &NoteListController::searchAnswered, [&] { answered = true; });
    for (auto _ : state) {
        f.state.setSearchQuery(QString());
        f.list->refresh();
        for (qsizetype typed = 1; typed < query.size(); ++typed) {
            f.state.setSearchQuery(query.left(typed));
            QElapsedTimer gap;
            gap.start();
            blockedMs([] {}, [&] { return gap.elapsed() >= keyGapMs; });
        }
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        const double cpuAtLastKey = processCpuMs();
        const double held = blockedMs(
            [&] {
                f.state.setSearchQuery(query);
                answered = false;
            },
            [&] { return answered; });
        if (f.list->model().noteIDs() != expected)
            state.SkipWithError("the list does not hold the answer");
        paintFirstScreen();
        const double ms = double(sinceLastKey.nsecsElapsed()) / 1e6;
        cpu += processCpuMs() - cpuAtLastKey;
        latency += ms;
        latest = std::max(latest, ms);
        worst = std::max(worst, held);
        ++n;
        state.SetIterationTime(ms / 1e3);
    }
    QObject::disconnect(answers);
    f.state.setSearchQuery(QString());
    f.list->refresh();
    state.counters["answer_ms"] = latency / n;
    state.counters["answer_max_ms"] = latest;
    // Every thread's CPU time from the last key to the answer: the search
    // itself and the window's share.
    state.counters["answer_cpu_ms"] = cpu / n;
    state.counters["blocked_max_ms"] = worst;
    state.counters["matches"] = double(expected.size());
}

struct FirstSearch
{
    // From the key to the first rows of the answer read for painting, and
    // to the whole answer in the list.
    double shownMs = 0;
    double wholeMs = 0;
    double searchCpuMs = 0;
    double allCpuMs = 0;
};

// A list made afresh (with its own search connections), left idle for
// `idleMs` as after start-up, then `query` typed at once; how long from the
// key to the answer, the typing pause included, and the CPU time it took.
FirstSearch firstSearch(Fixture &f, const QString &query, int idleMs)
{
    // A state of its own: the fixture's list, which follows the fixture's
    // state, searches nothing meanwhile.
    AppState appState;
    NoteListController list(appState, f.notifications, f.pending, f.prompts);
    list.initialLoad(f.store->viewContext());
    QElapsedTimer sinceKey;
    FirstSearch result;
    bool answered = false;
    QObject::connect(&list, &NoteListController::searchAnswerShown, [&] {
        NoteListViewModel &model = list.model();
        for (int i = 0; i < std::min(30, model.count()); ++i)
            benchmark::DoNotOptimize(model.row(i));
        result.shownMs = double(sinceKey.nsecsElapsed()) / 1e6;
    });
    QObject::connect(&list, &NoteListController::searchAnswered, [&] { answered = true; });
    QElapsedTimer idle;
    idle.start();
    blockedMs([] {}, [&] { return idle.elapsed() >= idleMs; });
    sinceKey.start();
    const double cpuAtKey = processCpuMs();
    const double searchCpuAtKey = namedThreadsCpuMs("noteSearch");
    blockedMs([&] { appState.setSearchQuery(query); }, [&] { return answered; });
    result.wholeMs = double(sinceKey.nsecsElapsed()) / 1e6;
    result.searchCpuMs = namedThreadsCpuMs("noteSearch") - searchCpuAtKey;
    result.allCpuMs = processCpuMs() - cpuAtKey;
    return result;
}

// The first search of a session, typed at once after start-up, beside the
// same search typed after a start left idle for 3 s, the order alternating
// per pair: how long until the first screen of the answer shows (shown),
// and until the whole answer is in the list (whole). search_cpu is the
// search thread's alone; all_cpu also counts the window's thread and
// anything else running meanwhile, such as the reads made ahead for later
// searches.
void BM_FirstSearchAfterStart(benchmark::State &state, const QString &query)
{
    Fixture &f = *fixture();
    FirstSearch atOnce, afterIdle, atOnceMax;
    int n = 0;
    const auto add = [](FirstSearch &sum, const FirstSearch &one) {
        sum.shownMs += one.shownMs;
        sum.wholeMs += one.wholeMs;
        sum.searchCpuMs += one.searchCpuMs;
        sum.allCpuMs += one.allCpuMs;
    };
    for (auto _ : state) {
        runAlternating(
            n,
            [&] {
                const FirstSearch one = firstSearch(f, query, 0);
                atOnceMax.shownMs = std::max(atOnceMax.shownMs, one.shownMs);
                atOnceMax.wholeMs = std::max(atOnceMax.wholeMs, one.wholeMs);
                add(atOnce, one);
            },
            [&] { add(afterIdle, firstSearch(f, query, 3000)); });
        state.SetIterationTime(0);
    }
    state.counters["at_once_shown_ms"] = atOnce.shownMs / n;
    state.counters["at_once_shown_max_ms"] = atOnceMax.shownMs;
    state.counters["at_once_whole_ms"] = atOnce.wholeMs / n;
    state.counters["at_once_whole_max_ms"] = atOnceMax.wholeMs;
    state.counters["at_once_search_cpu_ms"] = atOnce.searchCpuMs / n;
    state.counters["at_once_all_cpu_ms"] = atOnce.allCpuMs / n;
    state.counters["after_idle_shown_ms"] = afterIdle.shownMs / n;
    state.counters["after_idle_whole_ms"] = afterIdle.wholeMs / n;
    state.counters["after_idle_search_cpu_ms"] = afterIdle.searchCpuMs / n;
    state.counters["after_idle_all_cpu_ms"] = afterIdle.allCpuMs / n;
}

// Start-up's share of the list: a fresh store connection, the list loaded
// and its first screen read, beside a fresh connection reading the same
// identifiers bare.
void BM_FirstLoad(benchmark::State &state)
{
    const QString path = fixture()->store->storePath();
    double ours = 0, base = 0;
    int n = 0;
    for (auto _ : state) {
        const auto measureOurs = [&] {
            ours += timedMs([&] {
                PersistenceController store(path);
                AppState appState;
                AppNotifications notifications;
                PendingLocalFiles pending;
                SilentPrompts prompts;
                NoteListController list(appState, notifications, pending, prompts);
                list.initialLoad(store.viewContext());
                NoteListViewModel &model = list.model();
                for (int i = 0; i < std::min(30, model.count()); ++i)
                    benchmark::DoNotOptimize(model.row(i));
            });
        };
        const auto measureBare = [&] {
            base += timedMs([&] {
                PersistenceController store(path);
                NoteRowRepository rows(store.viewContext());
                const QList<QUuid> ids =
                    rows.fetchIDs(SidebarFilter::allNotes(), SortOption::modifiedDate);
                benchmark::DoNotOptimize(rows.fetchRows(ids.mid(0, 30)));
            });
        };
        runAlternating(n, measureOurs, measureBare);
        state.SetIterationTime(0);
    }
    state.counters["blocked_ms"] = ours / n;
    state.counters["bare_ms"] = base / n;
}

} // namespace

BENCHMARK(BM_FirstLoad)->UseManualTime()->Iterations(6);
BENCHMARK(BM_Filter_Tag)->UseManualTime()->Iterations(6);
BENCHMARK(BM_Filter_Folder)->UseManualTime()->Iterations(6);
BENCHMARK(BM_Filter_AllNotes)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BM_Sort, title, SortOption::title)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BM_Sort, modified, SortOption::modifiedDate)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BM_Sort, created, SortOption::createdDate)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BM_Sort, words, SortOption::wordCount)->UseManualTime()->Iterations(6);
BENCHMARK(BM_NewNote)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BM_Search, oneLetter, QStringLiteral("k"))->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BM_Search, twoLetters, QStringLiteral("ka"))->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BM_Search, word, QStringLiteral("kawa"))->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BM_SearchAsTyped, oneLetter, QStringLiteral("k"), 140)
    ->UseManualTime()
    ->Iterations(6);
BENCHMARK_CAPTURE(BM_SearchAsTyped, twoLetters, QStringLiteral("ka"), 140)
    ->UseManualTime()
    ->Iterations(6);
BENCHMARK_CAPTURE(BM_SearchAsTyped, word, QStringLiteral("kawa"), 140)
    ->UseManualTime()
    ->Iterations(6);
BENCHMARK_CAPTURE(BM_SearchAsTyped, wordTypedFast, QStringLiteral("kawa"), 60)
    ->UseManualTime()
    ->Iterations(6);
BENCHMARK_CAPTURE(BM_FirstSearchAfterStart, oneLetter, QStringLiteral("k"))
    ->UseManualTime()
    ->Iterations(6);
BENCHMARK_CAPTURE(BM_FirstSearchAfterStart, twoLetters, QStringLiteral("ka"))
    ->UseManualTime()
    ->Iterations(6);
BENCHMARK_CAPTURE(BM_FirstSearchAfterStart, word, QStringLiteral("kawa"))
    ->UseManualTime()
    ->Iterations(6);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // `bench_notelist --make-store` only makes the store QF_NOTELIST_STORE
    // names, when it is missing, for the window probe (scripts/probe-window.sh).
    if (argc == 2 && qstrcmp(argv[1], "--make-store") == 0) {
        const QString path = qEnvironmentVariable("QF_NOTELIST_STORE");
        if (path.isEmpty()) {
            std::fprintf(stderr, "bench_notelist --make-store: QF_NOTELIST_STORE names no file\n");
            return 1;
        }
        if (!QFileInfo::exists(path)) {
            PersistenceController store(path);
            fill(store.viewContext());
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
