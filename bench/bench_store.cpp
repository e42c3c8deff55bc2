// The notes store at 10,000 and 50,000 notes of a few hundred words each,
// with tags and folders: every list filter and search as the notes list
// does them (the ordered identifiers, then the rows of the first screen),
// each beside a bare SQLite baseline doing the same work (the identifiers
// of every matching note in the same order, then the same 13 row columns
// of the first screen), with the memory the list model holds (model_kb).
// Searches also carry the time of scanning every folded text (scan_ms), as
// search did before the trigram index.
//
// Ours and the baseline run in pairs, back to back, the order alternating
// from pair to pair; each is reported as thread CPU time (ours_ms,
// bare_ms) and wall time (ours_wall_ms, bare_wall_ms). The first load on a
// fresh connection (the page cache of SQLite empty, as at start-up) is
// measured on its own. The full-note lists of the note repository and the
// sidebar's refresh after a save are measured beside their baselines too;
// saving one note, a 1 MB note and a note of 100,000 tags beside a floor
// (a bare table's update), which the output labels as such.
#include "Library/NoteListViewModel.h"
#include "Library/SidebarViewModel.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NoteFetchRequest.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/SearchFolding.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Store/Text/TagExtraction.h"

#include "MadeUpWords.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <malloc.h>
#include <time.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<PersistenceController> controller;
    QList<QUuid> noteIDs;
    QUuid folderID;
    QString tagPath = QStringLiteral("projekt");
    // A word of middling frequency and two adjacent words of one note.
    QString word;
    QString phrase;
};

// One store per size, built when first asked for.
std::map<int, Fixture *> fixtures;
Fixture *fixture = nullptr;

// Index of a word: the cube of a uniform draw favours the first words.
int skewedIndex(QRandomGenerator &random, int size)
{
    const double u = random.generateDouble();
    return int(u * u * u * size);
}

void build(int noteCount)
{
    fixture = new Fixture;
    fixtures[noteCount] = fixture;
    fixture->controller = std::make_unique<PersistenceController>(
        fixture->dir.filePath(QStringLiteral("qelFolian.sqlite")));
    SqliteConnection &db = fixture->controller->viewContext();
    QRandomGenerator random(42);

    FolderRepository folders(db);
    QList<QUuid> folderIDs;
    for (int i = 0; i < 20; ++i)
        folderIDs.append(folders.createFolder(QStringLiteral("Folder %1").arg(i)).id);
    fixture->folderID = folderIDs.first();

    const QStringList tagPaths = {QStringLiteral("projekt"),         QStringLiteral("projekt/alfa"),
                                  QStringLiteral("projekt/beta"),    QStringLiteral("dom"),
                                  QStringLiteral("dom/zakupy"),      QStringLiteral("praca"),
                                  QStringLiteral("praca/spotkania"), QStringLiteral("projektant"),
                                  QStringLiteral("książki"),         QStringLiteral("muzyka")};
    QList<QUuid> tagIDs;
    SqliteTransaction transaction(db);
    for (const QString &path : tagPaths)
        tagIDs.append(TagEntity::findOrCreate(db, path).id);

    const QStringList words = madeUpWords();
    const QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < noteCount; ++i) {
        const int wordTotal = 150 + int(random.bounded(300));
        QStringList text;
        text.reserve(wordTotal);
        for (int w = 0; w < wordTotal; ++w)
            text.append(words[skewedIndex(random, int(words.size()))]);
        const int firstTag = int(random.bounded(qsizetype(tagPaths.size())));
        const int secondTag = int(random.bounded(qsizetype(tagPaths.size())));
        NoteEntity note;
        note.id = QUuid::createUuid();
        note.title = QStringLiteral("Notatka %1").arg(i);
        note.content = QStringLiteral("# %1\n\n%2\n\n#%3 #%4\n")
                           .arg(note.title, text.join(QLatin1Char(' ')), tagPaths[firstTag],
                                tagPaths[secondTag]);
        note.createdAt = start.addSecs(i * 60);
        note.modifiedAt = start.addSecs(qint64(random.bounded(noteCount)) * 60);
        note.wordCount = wordTotal;
        note.isPinned = i % 50 == 0;
        note.isArchived = i % 10 == 1;
        note.isTrashed = i % 20 == 2;
        if (i % 8 == 3) {
            note.sourceFilePath = QStringLiteral("/home/user/notes/%1.md").arg(i);
            note.bookmarkData = QByteArray(64, 'b');
        }
        note.insert(db);
        NoteEntity::setTagIDs(db, note.id, {tagIDs[firstTag], tagIDs[secondTag]});
        QList<QUuid> in;
        if (i % 3 != 0)
            in.append(folderIDs[i % folderIDs.size()]);
        if (i % 7 == 0)
            in.append(folderIDs[(i + 5) % folderIDs.size()]);
        NoteEntity::setFolderIDs(db, note.id, in);
        fixture->noteIDs.append(note.id);
        if (i == 1234)
            fixture->phrase = text[40] + QLatin1Char(' ') + text[41];
    }
    for (int w = 1500; w < words.size() && fixture->word.isEmpty(); ++w) {
        if (words[w].size() >= 8)
            fixture->word = words[w].toUpper();
    }
    transaction.commit();
    db.execute(QStringLiteral("ANALYZE"));
    // A copy to look into by hand (query plans), when asked for.
    const QString copy = qEnvironmentVariable("QF_BENCH_STORE_COPY");
    if (!copy.isEmpty())
        db.prepare(QStringLiteral("VACUUM INTO ?1"))
            .bind(1, QStringLiteral("%1-%2.sqlite").arg(copy).arg(noteCount))
            .run();
}

// Points `fixture` at the store of that many notes.
void use(int noteCount)
{
    const auto found = fixtures.find(noteCount);
    if (found == fixtures.end())
        build(noteCount);
    else
        fixture = found->second;
}

// Bytes the allocator hands out now.
size_t allocatedBytes()
{
    return mallinfo2().uordblks;
}

// The rows on one screen of the list at its largest.
constexpr int screenRows = 30;

// What the notes list does for a filter or search: a fresh model lists the
// notes and reads the rows of the first screen. Returns the note count.
size_t listOnce(const std::function<void(NoteListViewModel &)> &load)
{
    NoteListViewModel model;
    model.configure(fixture->controller->viewContext());
    load(model);
    for (int i = 0; i < std::min(model.count(), screenRows); ++i)
        benchmark::DoNotOptimize(model.row(i));
    return size_t(model.count());
}

// The memory a loaded model with its first screen holds.
double modelKilobytes(const std::function<void(NoteListViewModel &)> &load)
{
    const size_t before = allocatedBytes();
    auto model = std::make_unique<NoteListViewModel>();
    model->configure(fixture->controller->viewContext());
    load(*model);
    for (int i = 0; i < std::min(model->count(), screenRows); ++i)
        benchmark::DoNotOptimize(model->row(i));
    const size_t after = allocatedBytes();
    return double(after - before) / 1024.0;
}

const char *const rowColumns =
    "n.id, n.title, n.preview, n.createdAt, n.modifiedAt, n.isPinned, n.isArchived, n.isTrashed,"
    " n.wordCount, n.tagCount, n.syncStatus, n.sourceFilePath, n.hasBookmark";

// Runs one bare statement to its end, reading every column it returns as
// SQLite gives it (no conversion).
double bareMilliseconds(const char *sql, const std::function<void(sqlite3_stmt *)> &bind,
                        int repeat = 20)
{
    sqlite3 *db = fixture->controller->viewContext().handle();
    sqlite3_stmt *statement = nullptr;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < repeat; ++i) {
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        bind(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_blob(statement, c));
        }
        sqlite3_finalize(statement);
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - begin;
    return elapsed.count() / repeat;
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void bindArguments(sqlite3_stmt *statement, const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i)
        bindText(statement, i + 1, arguments[i]);
}

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// Times one call, adding its wall and thread CPU time to `total`.
template <typename Work>
auto timed(Timing &total, Work work)
{
    const auto wallBegin = std::chrono::steady_clock::now();
    const double cpuBegin = threadCpuMilliseconds();
    auto result = work();
    total.cpu += threadCpuMilliseconds() - cpuBegin;
    total.wall +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBegin)
            .count();
    return result;
}

// Ours and the baseline in pairs over the benchmark loop, back to back, the
// order alternating; `after` (when given) runs after each call untimed.
void measure(benchmark::State &state, const std::function<size_t()> &bare,
             const std::function<size_t()> &ours, const std::function<void()> &after = {})
{
    Timing oursTime;
    Timing bareTime;
    size_t results = 0;
    size_t bareResults = 0;
    int pairs = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (pairs % 2 == 0))
                results = timed(oursTime, ours);
            else
                bareResults = timed(bareTime, bare);
            if (after) {
                state.PauseTiming();
                after();
                state.ResumeTiming();
            }
        }
        ++pairs;
    }
    state.counters["notes"] = double(results);
    state.counters["bare_notes"] = double(bareResults);
    state.counters["ours_ms"] = oursTime.cpu / pairs;
    state.counters["bare_ms"] = bareTime.cpu / pairs;
    state.counters["ours_wall_ms"] = oursTime.wall / pairs;
    state.counters["bare_wall_ms"] = bareTime.wall / pairs;
    state.counters["ratio"] = oursTime.cpu / bareTime.cpu;
}

// The baseline of a list: the identifiers of every matching note in order
// from one plain statement of the request's whole condition and order (our
// layer may split a filter by links or a search in two and order in C++),
// then the 13 row columns of the first screen's notes, each read as SQLite
// gives it. Returns the count.
size_t bareList(sqlite3 *db, const NoteFetchRequest &request)
{
    sqlite3_stmt *order = nullptr;
    const QByteArray orderSql =
        request.sql(QStringLiteral("n.id"), QStringLiteral("NoteRow")).toUtf8();
    sqlite3_prepare_v2(db, orderSql.constData(), -1, &order, nullptr);
    bindArguments(order, request.arguments);
    std::vector<QByteArray> firstScreen;
    size_t count = 0;
    while (sqlite3_step(order) == SQLITE_ROW) {
        if (firstScreen.size() < size_t(screenRows))
            firstScreen.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(order, 0)));
        ++count;
    }
    sqlite3_finalize(order);
    sqlite3_stmt *rows = nullptr;
    const QByteArray rowSql =
        QByteArray("SELECT ") + rowColumns + " FROM NoteRow n WHERE n.id = ?1";
    sqlite3_prepare_v2(db, rowSql.constData(), -1, &rows, nullptr);
    for (const QByteArray &id : firstScreen) {
        sqlite3_bind_text(rows, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(rows); ++c)
                benchmark::DoNotOptimize(sqlite3_column_blob(rows, c));
        }
        sqlite3_reset(rows);
    }
    sqlite3_finalize(rows);
    return count;
}

SidebarFilter filterOf(SidebarFilter::Kind kind)
{
    switch (kind) {
    case SidebarFilter::Kind::allNotes:
        break;
    case SidebarFilter::Kind::localFiles:
        return SidebarFilter::localFiles();
    case SidebarFilter::Kind::archived:
        return SidebarFilter::archived();
    case SidebarFilter::Kind::trash:
        return SidebarFilter::trash();
    case SidebarFilter::Kind::tag:
        return SidebarFilter::tag(Tag(QUuid::createUuid(), fixture->tagPath, fixture->tagPath));
    case SidebarFilter::Kind::folder: {
        Folder folder;
        folder.id = fixture->folderID;
        return SidebarFilter::folder(folder);
    }
    case SidebarFilter::Kind::unfiled:
        return SidebarFilter::unfiled();
    }
    return SidebarFilter::allNotes();
}

sqlite3 *handle()
{
    return fixture->controller->viewContext().handle();
}

void listBenchmark(benchmark::State &state, SidebarFilter::Kind kind)
{
    use(int(state.range(0)));
    const SidebarFilter filter = filterOf(kind);
    const NoteFetchRequest request = NoteFetchRequest::forFilter(filter, SortOption::modifiedDate,
                                                                 QStringLiteral("n.hasBookmark"));
    auto load = [&](NoteListViewModel &model) {
        model.loadNotes(filter, SortOption::modifiedDate);
    };
    state.counters["model_kb"] = modelKilobytes(load);
    measure(
        state, [&] { return bareList(handle(), request); }, [&] { return listOnce(load); });
}

void searchBenchmark(benchmark::State &state, const QString &query)
{
    use(int(state.range(0)));
    const NoteFetchRequest request = NoteFetchRequest::forSearch(query);
    const QString folded = SearchFolding::fold(query);
    state.SetLabel(query.toStdString());
    // Search as it was before the index: every folded text scanned.
    state.counters["scan_ms"] = bareMilliseconds(
        "SELECT n.id FROM NoteEntity n WHERE n.isTrashed = 0 AND n.id IN (SELECT noteID FROM "
        "NoteSearch WHERE instr(title, ?1) > 0 OR instr(content, ?1) > 0) "
        "ORDER BY n.modifiedAt DESC",
        [&](sqlite3_stmt *statement) { bindText(statement, 1, folded); }, 5);
    auto load = [&](NoteListViewModel &model) { model.search(query); };
    state.counters["model_kb"] = modelKilobytes(load);
    measure(
        state, [&] { return bareList(handle(), request); }, [&] { return listOnce(load); });
}

// The first list after start-up: a fresh connection to the store (its
// page cache empty; the file in the system's cache) lists all notes and
// reads the first screen. The baseline opens a bare connection and does
// the same bare list.
void BM_FirstLoad_AllNotes(benchmark::State &state)
{
    use(int(state.range(0)));
    const QString path = fixture->controller->storePath();
    const SidebarFilter filter = SidebarFilter::allNotes();
    const NoteFetchRequest request = NoteFetchRequest::forFilter(filter, SortOption::modifiedDate,
                                                                 QStringLiteral("n.hasBookmark"));
    measure(
        state,
        [&] {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const size_t count = bareList(db, request);
            sqlite3_close(db);
            return count;
        },
        [&] {
            PersistenceController fresh(path);
            NoteListViewModel model;
            model.configure(fresh.viewContext());
            model.loadNotes(filter, SortOption::modifiedDate);
            for (int i = 0; i < std::min(model.count(), screenRows); ++i)
                benchmark::DoNotOptimize(model.row(i));
            return size_t(model.count());
        });
}

// The note repository's whole notes (content, tags and folders), as the
// editor and the exports read them, beside the bare query of every column
// and of the link tables for the same notes.
void fullNotesBenchmark(benchmark::State &state)
{
    use(int(state.range(0)));
    const NoteFetchRequest request =
        NoteFetchRequest::forFilter(SidebarFilter::allNotes(), SortOption::modifiedDate);
    const QByteArray sql = request.sql(NoteEntity::columns(QStringLiteral("n"))).toUtf8();
    NoteRepository repository(fixture->controller->viewContext());
    measure(
        state,
        [&] {
            size_t count = 0;
            sqlite3_stmt *statement = nullptr;
            for (const char *text :
                 {sql.constData(), "SELECT noteID, tagID FROM NoteTags ORDER BY noteID",
                  "SELECT noteID, folderID FROM NoteFolders ORDER BY noteID"}) {
                sqlite3_prepare_v2(handle(), text, -1, &statement, nullptr);
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    for (int c = 0; c < sqlite3_column_count(statement); ++c)
                        benchmark::DoNotOptimize(sqlite3_column_blob(statement, c));
                    if (text == sql.constData())
                        ++count;
                }
                sqlite3_finalize(statement);
            }
            return count;
        },
        [&] {
            return size_t(
                repository.fetchNotes(SidebarFilter::allNotes(), SortOption::modifiedDate).size());
        });
}

void BM_List_AllNotes(benchmark::State &state)
{
    listBenchmark(state, SidebarFilter::Kind::allNotes);
}
void BM_List_LocalFiles(benchmark::State &state)
{
    listBenchmark(state, SidebarFilter::Kind::localFiles);
}
void BM_List_Archived(benchmark::State &state)
{
    listBenchmark(state, SidebarFilter::Kind::archived);
}
void BM_List_Trash(benchmark::State &state)
{
    listBenchmark(state, SidebarFilter::Kind::trash);
}
void BM_List_Tag(benchmark::State &state)
{
    listBenchmark(state, SidebarFilter::Kind::tag);
}
void BM_List_Folder(benchmark::State &state)
{
    listBenchmark(state, SidebarFilter::Kind::folder);
}
void BM_List_Unfiled(benchmark::State &state)
{
    listBenchmark(state, SidebarFilter::Kind::unfiled);
}
void BM_Search_Word(benchmark::State &state)
{
    use(int(state.range(0)));
    searchBenchmark(state, fixture->word);
}
void BM_Search_Phrase(benchmark::State &state)
{
    use(int(state.range(0)));
    searchBenchmark(state, fixture->phrase);
}
// Two characters: too short for a trigram, so a scan.
void BM_Search_TwoLetters(benchmark::State &state)
{
    use(int(state.range(0)));
    searchBenchmark(state, fixture->word.left(2));
}

void runBare(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle(), sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_blob(statement, c));
    }
    sqlite3_finalize(statement);
}

// What the sidebar does after a save: counts, tag tree and folder tree
// again. Before each call (untimed) one note is saved with a changed tag.
// The baseline runs the plain queries of the same three (the fixed counts,
// the paths of the tags of live notes, every folder with its count of live
// notes). Beside them the tag tree as read from every live note's text
// (text_scan_ms), which the links the store keeps replace.
void BM_SidebarRefreshAfterSave(benchmark::State &state)
{
    use(int(state.range(0)));
    SqliteConnection &db = fixture->controller->viewContext();
    NoteRepository repository(db);
    Note note = *repository.fetchByID(fixture->noteIDs[300]);
    const QString base = note.content;
    SidebarViewModel sidebar;
    sidebar.setup(db);
    int i = 0;
    auto save = [&] {
        note.content = base + QStringLiteral(" #nowy%1").arg(++i % 3);
        repository.update(note);
    };

    const auto begin = std::chrono::steady_clock::now();
    {
        SqliteStatement texts = db.prepare(QStringLiteral(
            "SELECT content FROM NoteEntity WHERE isTrashed = 0 AND isArchived = 0"));
        QSet<QString> paths;
        while (texts.step()) {
            for (const QString &path : TagExtraction::extractTags(texts.columnText(0)))
                paths.insert(path);
        }
        benchmark::DoNotOptimize(paths.size());
    }
    const std::chrono::duration<double, std::milli> scan = std::chrono::steady_clock::now() - begin;
    state.counters["text_scan_ms"] = scan.count();

    save();
    measure(
        state,
        [&] {
            runBare("SELECT total(isTrashed = 0 AND isArchived = 0), total(isTrashed = 0 AND "
                    "isArchived = 0 AND hasBookmark), total(isArchived = 1 AND isTrashed = 0), "
                    "total(isTrashed = 1) FROM NoteRow");
            runBare("SELECT t.fullPath FROM TagEntity t WHERE EXISTS (SELECT 1 FROM NoteTags l "
                    "JOIN NoteRow n ON n.id = l.noteID WHERE l.tagID = t.id AND n.isTrashed = 0 "
                    "AND n.isArchived = 0)");
            runBare("SELECT f.id, f.name, f.sortOrder, f.parentID, (SELECT count(*) FROM "
                    "NoteFolders l JOIN NoteRow n ON n.id = l.noteID WHERE l.folderID = f.id AND "
                    "n.isTrashed = 0 AND n.isArchived = 0) FROM FolderEntity f ORDER BY "
                    "f.sortOrder");
            return size_t(1);
        },
        [&] {
            sidebar.updateCounts();
            sidebar.loadTags();
            sidebar.loadFolders();
            return size_t(1);
        },
        save);
    note.content = base;
    repository.update(note);
}

void BM_FullNotes_AllNotes(benchmark::State &state)
{
    fullNotesBenchmark(state);
}

// The bare save of a text: the row's content, modification time and sync
// state written by one UPDATE in its own transaction, in a table of the
// same columns without any index or trigger.
class BareSave
{
public:
    explicit BareSave(const Note &note)
    {
        sqlite3_open_v2(m_dir.filePath(QStringLiteral("bare.sqlite")).toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE Note (id TEXT PRIMARY KEY, title TEXT, content TEXT,"
                     " modifiedAt INTEGER, wordCount INTEGER, syncStatus INTEGER)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO Note (id, title, content) VALUES (?1, ?2, ?3)", -1,
                           &insert, nullptr);
        bindText(insert, 1, note.id.toString(QUuid::WithoutBraces));
        bindText(insert, 2, note.title);
        bindText(insert, 3, note.content);
        sqlite3_step(insert);
        sqlite3_finalize(insert);
        m_id = note.id.toString(QUuid::WithoutBraces);
    }
    ~BareSave() { sqlite3_close(m_db); }

    size_t save(const Note &note)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(m_db,
                           "UPDATE Note SET title = ?2, content = ?3, modifiedAt = ?4,"
                           " wordCount = ?5, syncStatus = 1 WHERE id = ?1",
                           -1, &statement, nullptr);
        bindText(statement, 1, m_id);
        bindText(statement, 2, note.title);
        bindText(statement, 3, note.content);
        sqlite3_bind_int64(statement, 4, note.modifiedAt.toMSecsSinceEpoch());
        sqlite3_bind_int64(statement, 5, note.wordCount);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        return 1;
    }

private:
    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
    QString m_id;
};

// Saving a note's text after an edit, as the editor's save does it
// (NoteRepository::update with the text, its title and word count), beside
// the bare save of the same text. The bare save updates one row of a table
// with no index, no search text and no tags, so it is a floor, not the same
// work: the output's label says so, and its ratio is named over_floor. Each
// pair saves a text edited one character further on.
void saveBenchmark(benchmark::State &state, const QUuid &id, const QString &text)
{
    SqliteConnection &db = fixture->controller->viewContext();
    NoteRepository repository(db);
    Note note = *repository.fetchByID(id);
    const QString original = note.content;
    note.content = text;
    repository.update(note);
    BareSave bare(note);
    int i = 0;
    const auto edit = [&] {
        ++i;
        note.content = text;
        note.content.insert(text.size() / 2, QString::number(i % 10));
        note.modifiedAt = QDateTime::currentDateTimeUtc();
    };
    edit();
    measure(
        state, [&] { return bare.save(note); },
        [&] {
            repository.update(note);
            return size_t(1);
        },
        edit);
    state.counters.erase("notes");
    state.counters.erase("bare_notes");
    state.counters["over_floor"] = state.counters["ratio"];
    state.counters.erase("ratio");
    state.counters["tags"] = double(repository.fetchByID(id)->tags.size());
    state.SetLabel("bare_ms is a floor, not like-for-like: one bare table, no index, no tags");
    note.content = original;
    repository.update(note);
}

void BM_UpdateNote(benchmark::State &state)
{
    use(int(state.range(0)));
    SqliteConnection &db = fixture->controller->viewContext();
    const QUuid id = fixture->noteIDs[100];
    saveBenchmark(state, id, NoteEntity::fetch(db, id)->content);
}

// A 1 MB note as users write them: headings, paragraphs, lists, a few tags
// and links to ten images.
QString largeNote()
{
    const QStringList words = madeUpWords();
    QRandomGenerator random(3);
    QString text = QStringLiteral("# Duża notatka\n\n");
    int paragraph = 0;
    while (text.size() < 1'000'000) {
        if (paragraph % 40 == 0)
            text += QStringLiteral("## Rozdział %1\n\n").arg(paragraph / 40);
        if (paragraph % 100 == 5)
            text += QStringLiteral("![obraz](attachment://%1)\n\n")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        if (paragraph % 7 == 3)
            text += QStringLiteral("- punkt pierwszy\n- punkt drugi #projekt/alfa\n\n");
        QStringList sentence;
        for (int w = 0; w < 120; ++w)
            sentence.append(words[skewedIndex(random, int(words.size()))]);
        text += sentence.join(u' ') + QStringLiteral(".\n\n");
        ++paragraph;
    }
    return text;
}

void BM_SaveLargeNote(benchmark::State &state)
{
    use(10000);
    saveBenchmark(state, fixture->noteIDs[150], largeNote());
}

// A note of 100,000 distinct tags, saved after an edit that changes no tag.
void BM_SaveManyTags(benchmark::State &state)
{
    use(10000);
    QString text = QStringLiteral("# Tagi\n\n");
    for (int t = 0; t < 100'000; ++t)
        text += QStringLiteral("#t%1 ").arg(t);
    saveBenchmark(state, fixture->noteIDs[160], text);
}

// Saving and reading back a note whose one line is a 100,000-character tag:
// nested ("#a/a/…/a", every level a parent path of the next) against the
// same length in one level ("#aaa…a") as the baseline (bare_ms), in pairs.
// Nested levels past the deepest a tag keeps are plain text, so the nested
// note costs about what the flat one does.
void BM_SaveAndLoad_LongNestedTag(benchmark::State &state)
{
    use(10000);
    SqliteConnection &db = fixture->controller->viewContext();
    NoteRepository repository(db);
    const QString nested = QLatin1Char('#') + QStringLiteral("a/").repeated(50'000) + u'a';
    const QString flat = QLatin1Char('#') + QString(nested.size() - 1, u'a');
    Note note = *repository.fetchByID(fixture->noteIDs[200]);
    const QString original = note.content;
    const auto saveAndLoad = [&](const QString &content) {
        note.content = content;
        repository.update(note);
        return size_t(repository.fetchByID(note.id)->tags.size());
    };
    saveAndLoad(flat);
    saveAndLoad(nested);
    measure(
        state, [&] { return saveAndLoad(flat); }, [&] { return saveAndLoad(nested); });
    state.counters.erase("notes");
    state.counters.erase("bare_notes");
    state.counters["tags"] = double(saveAndLoad(nested));
    saveAndLoad(original);
}

} // namespace

#define QF_SIZES(bench) BENCHMARK(bench)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
QF_SIZES(BM_FirstLoad_AllNotes)->Iterations(10);
QF_SIZES(BM_List_AllNotes);
QF_SIZES(BM_List_LocalFiles);
QF_SIZES(BM_List_Archived);
QF_SIZES(BM_List_Trash);
QF_SIZES(BM_List_Tag);
QF_SIZES(BM_List_Folder);
QF_SIZES(BM_List_Unfiled);
QF_SIZES(BM_Search_Word);
QF_SIZES(BM_Search_Phrase);
QF_SIZES(BM_Search_TwoLetters);
QF_SIZES(BM_SidebarRefreshAfterSave);
QF_SIZES(BM_FullNotes_AllNotes)->Iterations(3);
QF_SIZES(BM_UpdateNote);
BENCHMARK(BM_SaveAndLoad_LongNestedTag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLargeNote)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveManyTags)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[size, built] : fixtures)
        delete built;
    return 0;
}
