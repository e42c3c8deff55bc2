// The notes store at 10,000 notes of a few hundred words each, with tags and
// folders: every list filter, search for a word and for a two-word phrase,
// and saving one note. Each figure carries, as counters, the time of the
// bare SQLite query that returns the same ids (bare_ms) and the ratio of
// ours to it, so the cost of our layer (building Note values with their
// tags and folders, one transaction per call) shows directly. The bare
// search uses SQLite's own instr() over the same folded texts; ours uses
// a byte search function of our own.
#include "Store/Model/FolderRepository.h"
#include "Store/Model/NoteEntity.h"
#include "Store/Model/NoteRepository.h"
#include "Store/Model/PersistenceController.h"
#include "Store/Model/TagEntity.h"
#include "Store/Sqlite/SearchFolding.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteTransaction.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

constexpr int noteCount = 10000;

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

void build()
{
    fixture = new Fixture;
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

const char *const live = "isTrashed = 0 AND isArchived = 0";

void filterBenchmark(benchmark::State &state, const SidebarFilter &filter, const QString &bareWhere,
                     const QString &argument)
{
    const QString sql = QStringLiteral(
        "SELECT %1 FROM NoteEntity n WHERE %2 ORDER BY isPinned DESC, modifiedAt DESC");
    auto bind = [&](sqlite3_stmt *statement) {
        if (!argument.isEmpty())
            bindText(statement, 1, argument);
    };
    const double bare =
        bareMilliseconds(sql.arg(QStringLiteral("id"), bareWhere).toUtf8().constData(), bind);
    // The same rows with every attribute, as SQLite returns them: the floor
    // for any layer that hands out whole notes.
    state.counters["bare_rows_ms"] = bareMilliseconds(
        sql.arg(NoteEntity::columns(QStringLiteral("n")), bareWhere).toUtf8().constData(), bind, 5);
    NoteRepository repository(fixture->controller->viewContext());
    measure(state, bare,
            [&] { return size_t(repository.fetchNotes(filter, SortOption::modifiedDate).size()); });
}

void searchBenchmark(benchmark::State &state, const QString &query)
{
    const QString folded = SearchFolding::fold(query);
    auto bind = [&](sqlite3_stmt *statement) { bindText(statement, 1, folded); };
    const double bare =
        bareMilliseconds("SELECT id FROM NoteEntity WHERE isTrashed = 0 AND id IN (SELECT noteID "
                         "FROM NoteSearch WHERE instr(title, ?1) > 0 OR instr(content, ?1) > 0) "
                         "ORDER BY modifiedAt DESC",
                         bind);
    // What the folded columns save: folding every note's text per search.
    state.counters["fold_each_time_ms"] = bareMilliseconds(
        "SELECT id FROM NoteEntity WHERE isTrashed = 0 AND (instr(qf_fold(title), ?1) > 0 "
        "OR instr(qf_fold(content), ?1) > 0) ORDER BY modifiedAt DESC",
        bind, 3);
    NoteRepository repository(fixture->controller->viewContext());
    measure(state, bare, [&] { return size_t(repository.search(query).size()); });
}

void BM_Filter_AllNotes(benchmark::State &state)
{
    filterBenchmark(state, SidebarFilter::allNotes(), QString::fromLatin1(live), {});
}
void BM_Filter_LocalFiles(benchmark::State &state)
{
    filterBenchmark(state, SidebarFilter::localFiles(),
                    QStringLiteral("%1 AND bookmarkData IS NOT NULL").arg(live), {});
}
void BM_Filter_Archived(benchmark::State &state)
{
    filterBenchmark(state, SidebarFilter::archived(),
                    QStringLiteral("isArchived = 1 AND isTrashed = 0"), {});
}
void BM_Filter_Trash(benchmark::State &state)
{
    filterBenchmark(state, SidebarFilter::trash(), QStringLiteral("isTrashed = 1"), {});
}
void BM_Filter_Tag(benchmark::State &state)
{
    Tag tag(QUuid::createUuid(), fixture->tagPath, fixture->tagPath);
    filterBenchmark(
        state, SidebarFilter::tag(tag),
        QStringLiteral("%1 AND EXISTS (SELECT 1 FROM NoteTags l JOIN TagEntity t ON t.id = l.tagID "
                       "WHERE l.noteID = n.id AND (t.fullPath = ?1 OR (t.fullPath >= ?1 || '/' "
                       "AND t.fullPath < ?1 || '0')))")
            .arg(live),
        fixture->tagPath);
}
void BM_Filter_Folder(benchmark::State &state)
{
    Folder folder;
    folder.id = fixture->folderID;
    filterBenchmark(
        state, SidebarFilter::folder(folder),
        QStringLiteral(
            "%1 AND EXISTS (SELECT 1 FROM NoteFolders l WHERE l.noteID = n.id AND l.folderID = ?1)")
            .arg(live),
        folder.id.toString(QUuid::WithoutBraces));
}
void BM_Filter_Unfiled(benchmark::State &state)
{
    filterBenchmark(
        state, SidebarFilter::unfiled(),
        QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM NoteFolders l WHERE l.noteID = n.id)")
            .arg(live),
        {});
}
void BM_Search_Word(benchmark::State &state)
{
    searchBenchmark(state, fixture->word);
}
void BM_Search_Phrase(benchmark::State &state)
{
    searchBenchmark(state, fixture->phrase);
}

void BM_UpdateNote(benchmark::State &state)
{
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

BENCHMARK(BM_Filter_AllNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_LocalFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Archived)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Trash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Tag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Folder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Unfiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Word)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Phrase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndLoad_LongNestedTag)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    build();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete fixture;
    return 0;
}
