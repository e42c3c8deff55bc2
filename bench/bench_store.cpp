// The notes store at 10,000 and 50,000 notes of a few hundred words each,
// with tags and folders: every list filter and search as the notes list
// does them (the ordered identifiers, then the rows of the first screen),
// each beside the bare SQLite query that returns the same row columns with
// the same WHERE and ORDER BY for every matching note (bare_ms), with the
// ratio of ours to it and the memory the list model holds (model_kb).
// Searches also carry the time of scanning every folded text (scan_ms), as
// search did before the trigram index. The full-note lists of the note
// repository (what the editor and exports read) and saving one note are
// measured beside their bare queries too, and so is saving a note whose
// one line is a very long nested tag.
#include "Library/NoteListViewModel.h"
#include "Library/SidebarViewModel.h"
#include "Store/Model/FolderRepository.h"
#include "Store/Model/NoteEntity.h"
#include "Store/Model/NoteFetchRequest.h"
#include "Store/Model/NoteRepository.h"
#include "Store/Model/PersistenceController.h"
#include "Store/Model/TagEntity.h"
#include "Store/Sqlite/SearchFolding.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Store/Text/TagExtraction.h"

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

// A vocabulary of a few thousand made-up words (some with Polish letters),
// drawn with a skewed distribution as in real text: a few words are very
// common, most are rare.
QStringList vocabulary()
{
    const QStringList syllables = {"ka", "wa", "żó", "ła", "mi", "sz", "ro", "ść",
                                   "ne", "po", "tr", "ąb", "le", "gę", "dy", "ni",
                                   "ko", "źr", "be", "ta", "ol", "em", "us", "cz"};
    QRandomGenerator random(7);
    QStringList words;
    for (int i = 0; i < 4000; ++i) {
        QString word;
        const int length = 1 + int(random.bounded(4));
        for (int s = 0; s < length; ++s)
            word += syllables[int(random.bounded(qsizetype(syllables.size())))];
        words.append(word);
    }
    return words;
}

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

    const QStringList words = vocabulary();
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

// Times `ours` over the benchmark loop and reports it beside the bare figure.
void measure(benchmark::State &state, double bare, const std::function<size_t()> &ours)
{
    size_t results = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        results = ours();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - begin;
    const double oursMs = elapsed.count() / double(state.iterations());
    state.counters["notes"] = double(results);
    state.counters["ours_ms"] = oursMs;
    state.counters["bare_ms"] = bare;
    state.counters["ratio"] = oursMs / bare;
}

void bindArguments(sqlite3_stmt *statement, const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i)
        bindText(statement, i + 1, arguments[i]);
}

// The bare query of a request over the narrow rows: the same text our
// layer runs for the identifiers, with every row column instead.
double bareRows(const NoteFetchRequest &request, int repeat = 10)
{
    return bareMilliseconds(
        request.sql(QString::fromLatin1(rowColumns), QStringLiteral("NoteRow"))
            .toUtf8()
            .constData(),
        [&](sqlite3_stmt *statement) { bindArguments(statement, request.arguments); }, repeat);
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

void listBenchmark(benchmark::State &state, SidebarFilter::Kind kind)
{
    use(int(state.range(0)));
    const SidebarFilter filter = filterOf(kind);
    const double bare = bareRows(NoteFetchRequest::forFilter(filter, SortOption::modifiedDate,
                                                             QStringLiteral("n.hasBookmark")));
    auto load = [&](NoteListViewModel &model) {
        model.loadNotes(filter, SortOption::modifiedDate);
    };
    state.counters["model_kb"] = modelKilobytes(load);
    measure(state, bare, [&] { return listOnce(load); });
}

void searchBenchmark(benchmark::State &state, const QString &query)
{
    use(int(state.range(0)));
    const double bare = bareRows(NoteFetchRequest::forSearch(query));
    const QString folded = SearchFolding::fold(query);
    // Search as it was before the index: every folded text scanned.
    state.counters["scan_ms"] = bareMilliseconds(
        "SELECT n.id FROM NoteEntity n WHERE n.isTrashed = 0 AND n.id IN (SELECT noteID FROM "
        "NoteSearch WHERE instr(title, ?1) > 0 OR instr(content, ?1) > 0) "
        "ORDER BY n.modifiedAt DESC",
        [&](sqlite3_stmt *statement) { bindText(statement, 1, folded); }, 5);
    auto load = [&](NoteListViewModel &model) { model.search(query); };
    state.counters["model_kb"] = modelKilobytes(load);
    measure(state, bare, [&] { return listOnce(load); });
}

// The note repository's whole notes (content, tags and folders), as the
// editor and the exports read them, beside the bare query of every column.
void fullNotesBenchmark(benchmark::State &state)
{
    use(int(state.range(0)));
    const NoteFetchRequest request =
        NoteFetchRequest::forFilter(SidebarFilter::allNotes(), SortOption::modifiedDate);
    const double bare = bareMilliseconds(
        request.sql(NoteEntity::columns(QStringLiteral("n"))).toUtf8().constData(),
        [](sqlite3_stmt *) {}, 3);
    NoteRepository repository(fixture->controller->viewContext());
    measure(state, bare, [&] {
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
// What the sidebar does after every save: counts, tag tree and folder tree
// again, after one note was saved. Beside it the bare queries of the same
// three (bare_ms), and the tag tree as read from every live note's text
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

    constexpr int repeat = 10;
    double bare = 0;
    for (int r = 0; r < repeat; ++r) {
        save();
        bare += bareMilliseconds(
            "SELECT total(isTrashed = 0 AND isArchived = 0), total(isTrashed = 0 AND isArchived = 0 "
            "AND hasBookmark), total(isArchived = 1 AND isTrashed = 0), total(isTrashed = 1) FROM "
            "NoteRow",
            [](sqlite3_stmt *) {}, 1);
        bare += bareMilliseconds(
            "SELECT t.fullPath FROM TagEntity t WHERE EXISTS (SELECT 1 FROM NoteTags l JOIN NoteRow "
            "n ON n.id = l.noteID WHERE l.tagID = t.id AND n.isTrashed = 0 AND n.isArchived = 0)",
            [](sqlite3_stmt *) {}, 1);
        bare += bareMilliseconds(
            "SELECT f.id, f.name, f.sortOrder, f.parentID, (SELECT count(*) FROM NoteFolders l JOIN "
            "NoteRow n ON n.id = l.noteID WHERE l.folderID = f.id AND n.isTrashed = 0 AND "
            "n.isArchived = 0) FROM FolderEntity f ORDER BY f.sortOrder",
            [](sqlite3_stmt *) {}, 1);
    }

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

    // The save itself is not the sidebar's work: timed apart, subtracted.
    double saving = 0;
    measure(state, bare / repeat, [&] {
        const auto saveBegin = std::chrono::steady_clock::now();
        save();
        saving +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - saveBegin)
                .count();
        sidebar.updateCounts();
        sidebar.loadTags();
        sidebar.loadFolders();
        return size_t(sidebar.allNotesCount());
    });
    const double oursMs = state.counters["ours_ms"] - saving / double(state.iterations());
    state.counters["ours_ms"] = oursMs;
    state.counters["ratio"] = oursMs / (bare / repeat);
    note.content = base;
    repository.update(note);
}

void BM_FullNotes_AllNotes(benchmark::State &state)
{
    fullNotesBenchmark(state);
}

void BM_UpdateNote(benchmark::State &state)
{
    use(int(state.range(0)));
    SqliteConnection &db = fixture->controller->viewContext();
    NoteRepository repository(db);
    Note note = *repository.fetchByID(fixture->noteIDs[100]);
    const QString base = note.content;

    // Bare: the same row written by one UPDATE in its own transaction.
    sqlite3 *handle = db.handle();
    const auto begin = std::chrono::steady_clock::now();
    constexpr int repeat = 200;
    for (int i = 0; i < repeat; ++i) {
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(
            handle,
            "UPDATE NoteEntity SET content = ?2, modifiedAt = ?3, syncStatus = 1 WHERE id = ?1", -1,
            &statement, nullptr);
        bindText(statement, 1, note.id.toString(QUuid::WithoutBraces));
        bindText(statement, 2, base + QString::number(i));
        sqlite3_bind_int64(statement, 3, QDateTime::currentMSecsSinceEpoch());
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - begin;

    int i = 0;
    measure(state, elapsed.count() / repeat, [&] {
        note.content = base + QString::number(++i);
        note.modifiedAt = QDateTime::currentDateTimeUtc();
        repository.update(note);
        return size_t(1);
    });
}

// Saving and reading back a note whose one line is a 100,000-character tag:
// nested ("#a/a/…/a", every level a parent path of the next) against the
// same length in one level ("#aaa…a") as the baseline (bare_ms), both run
// here back to back. Nested levels past the deepest a tag keeps are plain
// text, so the nested note costs about what the flat one does.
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
        return repository.fetchByID(note.id)->tags.size();
    };

    constexpr int repeat = 20;
    saveAndLoad(flat);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < repeat; ++i)
        saveAndLoad(flat);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - begin;
    saveAndLoad(nested);
    measure(state, elapsed.count() / repeat, [&] { return saveAndLoad(nested); });
    state.counters.erase("notes");
    state.counters["tags"] = double(saveAndLoad(nested));
    saveAndLoad(original);
}

} // namespace

#define QF_SIZES(bench) BENCHMARK(bench)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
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
