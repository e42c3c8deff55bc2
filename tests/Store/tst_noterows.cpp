/*
 * Checks the list rows NoteRowRepository keeps beside the notes, the id lists and search heads
 * made from them, and the indexed search, each against what NoteRepository or a plain scan gives.
 * Each test function, and each data row of one, runs on a fresh TemporaryStore made in init and
 * dropped in cleanup; most of them fill it through generate. The helpers in the anonymous
 * namespace supply the comparisons: idsOf turns notes into ids in order, scannedSearch runs the
 * scan as SQL, sortsDuring counts the sorts SQLite does while a call runs, and filterOfKind turns
 * a filter number into a SidebarFilter.
 */
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Model/Schema/StoreSchema.h"
#include "Store/Sqlite/SearchFolding.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Store/Text/NoteText.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

namespace {

// Keeps the notes' order, so comparing two id lists checks their order as well as what they hold.
QList<QUuid> idsOf(const QList<Note> &notes)
{
    QList<QUuid> ids;
    for (const Note &note : notes)
        ids.append(note.id);
    return ids;
}

// The search as it was before the index: every folded text scanned.
QList<QUuid> scannedSearch(SqliteConnection &db, const QString &query)
{
    // Trashed notes are left out, and ties in modifiedAt fall back to rowid, that is to storing
    // order, the order the repositories' results are compared against. The ?1 <> '' test makes a
    // query that folds to an empty string match nothing.
    SqliteStatement statement = db.prepare(QStringLiteral(
        "SELECT n.id FROM NoteEntity n WHERE n.isTrashed = 0 AND n.id IN (SELECT s.noteID FROM"
        " NoteSearch s WHERE ?1 <> '' AND (qf_contains(s.title, ?1) OR qf_contains(s.content, ?1)))"
        " ORDER BY n.modifiedAt DESC, n.rowid"));
    statement.bind(1, SearchFolding::fold(query));
    QList<QUuid> ids;
    while (statement.step())
        ids.append(statement.columnUuid(0));
    return ids;
}

// How many sorts the statements run on the connection while `work` runs
// did: a list read from an index in its order does none.
int sortsDuring(SqliteConnection &db, const std::function<void()> &work)
{
    int sorts = 0;
    // With SQLITE_TRACE_PROFILE the callback runs as each statement finishes and gets the
    // statement as its third argument; reading SQLITE_STMTSTATUS_SORT with the reset flag set also
    // clears it, so a statement run again is not counted twice. The lambda captures nothing so
    // that it converts to the C callback, and the counter travels through the context pointer.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void *counter, void *statement, void *) {
            *static_cast<int *>(counter) += sqlite3_stmt_status(
                static_cast<sqlite3_stmt *>(statement), SQLITE_STMTSTATUS_SORT, 1);
            return 0;
        },
        &sorts);
    work();
    // Tracing is switched off before returning, since the callback writes into sorts, a local that
    // is gone once this function returns.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return sorts;
}

// The allNotes case breaks to the return after the switch, which also serves any value outside the
// listed kinds. The tag filter names "art", one of the three tags generate creates, next to
// "art/new" and "artist".
SidebarFilter filterOfKind(SidebarFilter::Kind kind, const Folder &folder)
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
        return SidebarFilter::tag(Tag(QStringLiteral("art"), QStringLiteral("art")));
    case SidebarFilter::Kind::folder:
        return SidebarFilter::folder(folder);
    case SidebarFilter::Kind::unfiled:
        return SidebarFilter::unfiled();
    }
    return SidebarFilter::allNotes();
}

} // namespace

// The narrow list rows kept beside the notes, the identifier lists made
// from them, and the indexed search, each compared with what the full
// notes and the scanning search give.
class NoteRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryStore> m_store;
    SqliteConnection &db() { return m_store->db(); }

    // Dereferences fetchRow's result without a check, so it is only for a note that still has a
    // row; the deletion check calls fetchRow directly instead.
    NoteRow row(const QUuid &id) { return *NoteRowRepository(db()).fetchRow(id); }

    // A store of generated notes with every flag, tags, folders, files and
    // Polish text, each with its own modification time.
    void generate(int count)
    {
        // Polish letters in both cases, a double quote and a star appear here because the search
        // tests use the same strings as queries.
        const QStringList words = {"zażółć", "gęślą", "jaźń",   "Łódź",   "kot", "pies",
                                   "dom",    "ab",    "ABC",    "a\"b",   "x*y", "ÓWCA",
                                   "owca",   "dąb",   "drzewo", "notatka"};
        // A fixed seed makes every run build the same store, so a failing data row can be
        // repeated.
        QRandomGenerator random(11);
        FolderRepository folders(db());
        const QUuid folderA = folders.createFolder(QStringLiteral("A")).id;
        const QUuid folderB = folders.createFolder(QStringLiteral("B")).id;
        // The folders are made before it; every note, tag and link goes in through this one
        // transaction, committed after the loop.
        SqliteTransaction transaction(db());
        const QList<QUuid> tags = {TagEntity::findOrCreate(db(), QStringLiteral("art")).id,
                                   TagEntity::findOrCreate(db(), QStringLiteral("art/new")).id,
                                   TagEntity::findOrCreate(db(), QStringLiteral("artist")).id};
        for (int i = 0; i < count; ++i) {
            QStringList text;
            // The bound is drawn again on each pass, so a note gets at least five words and at
            // most 44; its title is the first two.
            for (int w = 0; w < 5 + int(random.bounded(40)); ++w)
                text.append(words[int(random.bounded(qsizetype(words.size())))]);
            NoteEntity note = TemporaryStore::newNote(text.mid(0, 2).join(QLatin1Char(' ')),
                                                      text.join(QLatin1Char(' ')));
            // The minute is i * 7 modulo count and i is added as seconds: with count 400, note 1
            // lands 7 min 1 s after the base and note 58 lands 6 min 58 s after it, so
            // modification order is not storing order.
            note.modifiedAt =
                QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 7 % count * 60 + i);
            // createdAt lies up to 100000 seconds earlier, so ordering by creation differs from
            // ordering by modification.
            note.createdAt = note.modifiedAt.addSecs(-int(random.bounded(100000)));
            note.wordCount = int(random.bounded(500));
            // The flags are drawn independently, so some notes are pinned and archived, or
            // archived and trashed, at once.
            note.isPinned = random.bounded(7) == 0;
            note.isArchived = random.bounded(6) == 0;
            note.isTrashed = random.bounded(8) == 0;
            // About one note in five gets a file path, and about half of those also get bookmark
            // data.
            if (random.bounded(5) == 0) {
                note.sourceFilePath = QStringLiteral("/tmp/n%1.md").arg(i);
                if (random.bounded(2) == 0)
                    note.bookmarkData = QByteArray("b");
            }
            note.insert(db());
            // Some notes carry two tags under the same filter.
            NoteEntity::setTagIDs(db(), note.id,
                                  i % 4 == 0 ? QList<QUuid>{tags[0], tags[1]}
                                             : QList<QUuid>{tags[i % 3]});
            // Every third note goes into a folder, odd ones into A and even ones into B: note 3
            // into A, note 6 into B.
            if (i % 3 == 0)
                NoteEntity::setFolderIDs(db(), note.id, {i % 2 ? folderA : folderB});
        }
        transaction.commit();
        // Only folder A is kept, for filterOfKind's folder case; no other field of m_folder is set
        // here.
        m_folder.id = folderA;
    }
    Folder m_folder;

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    // QtTest runs init and cleanup around each data row too, so every row starts from an empty
    // store.
    void init() { m_store = std::make_unique<TemporaryStore>(); }
    void cleanup() { m_store.reset(); }

    void rowFollowsItsNote_data()
    {
        QTest::addColumn<QString>("content");
        // 120 is the preview length passed to plainPreview below; these two rows sit on either
        // side of it.
        QTest::newRow("exactly 120 characters") << QString(120, QLatin1Char('a'));
        QTest::newRow("121 characters are cut") << QString(121, QLatin1Char('a'));
        QTest::newRow("markers and empty lines") << QStringLiteral("# Tytuł\n\n**gruby** tekst\n");
        QTest::newRow("Polish letters past the cut") << QString(119, QLatin1Char('x')) + "żółw";
        QTest::newRow("empty") << QString();
    }
    void rowFollowsItsNote()
    {
        QFETCH(QString, content);
        NoteEntity note = m_store->insertNote(QStringLiteral("T"), QStringLiteral("old"));
        NoteRepository repository(db());
        Note value = *repository.fetchByID(note.id);
        value.content = content;
        // The row is expected to keep a title of only spaces as it is.
        value.title = QStringLiteral("   ");
        value.isPinned = true;
        value.wordCount = 22;
        // A file path with no bookmark data; the last check expects such a note not to count as
        // tracking a file.
        value.sourceFilePath = QStringLiteral("/home/u/a.md");
        repository.update(value);

        const NoteRow stored = row(note.id);
        QCOMPARE(stored.preview, NoteText::plainPreview(content, 120));
        // The stored row must equal the row built from the note read back, so the table and
        // NoteRow::fromNote agree on every field.
        QCOMPARE(stored, NoteRow::fromNote(*repository.fetchByID(note.id)));
        QCOMPARE(stored.title, QStringLiteral("   "));
        QVERIFY(stored.isPinned);
        QVERIFY(!stored.tracksFile());
    }

    void rowCountsTagsAndGoesWithItsNote()
    {
        const NoteEntity note = m_store->insertNote(QStringLiteral("T"));
        NoteRepository repository(db());
        Note value = *repository.fetchByID(note.id);
        // The tag count follows the hashtags in the content: three here, one after the next
        // update, and equal to the tags the note reads back with.
        value.content = QStringLiteral("#jeden #dwa #trzy");
        repository.update(value);
        QCOMPARE(row(note.id).tagCount, 3);
        value.content = QStringLiteral("#jeden");
        repository.update(value);
        QCOMPARE(row(note.id).tagCount, 1);
        QCOMPARE(row(note.id).tagCount, repository.fetchByID(note.id)->tags.size());

        // With both bookmark data and a path the row reports a tracked file, unlike the path alone
        // in rowFollowsItsNote.
        value.bookmarkData = QByteArray("bookmark");
        value.sourceFilePath = QStringLiteral("/a.md");
        repository.update(value);
        QVERIFY(row(note.id).tracksFile());

        // Deleting the note takes its row with it, so fetchRow then gives nothing.
        repository.deleteNote(note.id);
        QVERIFY(!NoteRowRepository(db()).fetchRow(note.id));
    }

    void fetchRowsKeepsTheGivenOrder()
    {
        const QUuid a = m_store->insertNote(QStringLiteral("a")).id;
        const QUuid b = m_store->insertNote(QStringLiteral("b")).id;
        const QUuid c = m_store->insertNote(QStringLiteral("c")).id;
        // The unknown id is skipped and the repeated a comes back once, at its first place, giving
        // c, a, b.
        const QList<NoteRow> rows =
            NoteRowRepository(db()).fetchRows({c, QUuid::createUuid(), a, b, a});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].id, c);
        QCOMPARE(rows[1].id, a);
        QCOMPARE(rows[2].id, b);
    }

    void idListsMatchTheNoteLists_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("sort");
        // Seven filter kinds, taken by number and cast to SidebarFilter::Kind, crossed with every
        // sort option.
        for (int filter = 0; filter <= 6; ++filter) {
            for (SortOption sort : SortOptionValues::allCases())
                QTest::addRow("filter %d sort %d", filter, int(sort)) << filter << int(sort);
        }
    }
    void idListsMatchTheNoteLists()
    {
        QFETCH(int, filter);
        QFETCH(int, sort);
        // Each row builds its own 400 notes; the non-empty check keeps the comparison from passing
        // on two empty lists.
        generate(400);
        const SidebarFilter chosen = filterOfKind(SidebarFilter::Kind(filter), m_folder);
        const QList<Note> notes = NoteRepository(db()).fetchNotes(chosen, SortOption(sort));
        QVERIFY(!notes.isEmpty());
        QCOMPARE(NoteRowRepository(db()).fetchIDs(chosen, SortOption(sort)), idsOf(notes));
    }

    // Each order has an index that holds the notes in it, so no list but the
    // trash is sorted, whatever its size (the trash mixes archived notes in).
    void listsAreReadWithoutSorting_data()
    {
        QTest::addColumn<int>("sort");
        for (SortOption sort : SortOptionValues::allCases())
            QTest::addRow("sort %d", int(sort)) << int(sort);
    }
    void listsAreReadWithoutSorting()
    {
        QFETCH(int, sort);
        generate(200);
        NoteRowRepository rows(db());
        for (int filter = 0; filter <= 6; ++filter) {
            const auto kind = SidebarFilter::Kind(filter);
            if (kind == SidebarFilter::Kind::trash)
                continue;
            QList<QUuid> ids;
            // Only the fetchIDs call runs inside the trace, so the sorts counted are its
            // statements' alone.
            const int sorts = sortsDuring(
                db(), [&] { ids = rows.fetchIDs(filterOfKind(kind, m_folder), SortOption(sort)); });
            QVERIFY2(!ids.isEmpty(), qPrintable(QString::number(filter)));
            QVERIFY2(sorts == 0,
                     qPrintable(QStringLiteral("filter %1: %2 sorts").arg(filter).arg(sorts)));
        }
    }

    // Notes changed at the same moment come in the order they were stored,
    // whether the index or a scan finds them, and whether they are most of
    // the notes (read in a pass over all) or a few (looked up one by one);
    // trashed ones never come.
    void searchKeepsStoringOrderForEqualTimes_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("others");
        // The rows with others add 40 notes that match neither query, leaving the matches a few
        // among many.
        QTest::newRow("through the index") << QStringLiteral("wspólne") << 0;
        QTest::newRow("by a scan") << QStringLiteral("ws") << 0;
        QTest::newRow("few, through the index") << QStringLiteral("wspólne") << 40;
        QTest::newRow("few, by a scan") << QStringLiteral("ws") << 40;
    }
    void searchKeepsStoringOrderForEqualTimes()
    {
        QFETCH(QString, query);
        QFETCH(int, others);
        const QDateTime at(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        for (int i = 0; i < others; ++i) {
            NoteEntity note = TemporaryStore::newNote(QStringLiteral("O%1").arg(i),
                                                      QStringLiteral("inne"));
            // These notes sit one second before, at and after the shared moment: note 0 at -1 s,
            // note 1 at the moment, note 2 at +1 s, and so on in turn.
            note.modifiedAt = at.addSecs(i % 3 - 1);
            note.insert(db());
        }
        QList<QUuid> expected;
        for (int i = 0; i < 6; ++i) {
            NoteEntity note =
                TemporaryStore::newNote(QStringLiteral("N%1").arg(i), QStringLiteral("Wspólne"));
            // Note 4 is a minute later and so comes first; note 2 is trashed and left out; the
            // rest share the moment, giving N4, N0, N1, N3, N5. The content starts with a capital
            // W, so the lowercase queries match only through folding.
            note.modifiedAt = i == 4 ? at.addSecs(60) : at;
            note.isTrashed = i == 2;
            note.insert(db());
            if (i == 4)
                expected.prepend(note.id);
            else if (i != 2)
                expected.append(note.id);
        }
        QCOMPARE(NoteRowRepository(db()).searchIDs(query), expected);
        QCOMPARE(idsOf(NoteRepository(db()).search(query)), expected);
    }

    // The head of a search is the start of its answer: the notes read in
    // the answer's order (pinned and archived ones among the others, equal
    // times in storing order) up to either bound, without sorting them.
    void searchHeadIsTheStartOfTheAnswer_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("readAtMost");
        QTest::newRow("most notes match: stops at the rows wanted") << QStringLiteral("a") << 25
                                                                    << 1000;
        QTest::newRow("folded, one letter") << QStringLiteral("Ó") << 40 << 1000;
        QTest::newRow("two letters, stops at the notes read") << QStringLiteral("łó") << 1000
                                                              << 60;
        QTest::newRow("a word from the index") << QStringLiteral("GĘŚLĄ") << 30 << 1000;
        QTest::newRow("every note read: the whole answer") << QStringLiteral("dą") << 1000
                                                           << 1000;
        QTest::newRow("every note read, none matches") << QStringLiteral("qq") << 10 << 1000;
        QTest::newRow("as many notes read as stored") << QStringLiteral("a") << 1000 << 0;
        QTest::newRow("empty") << QString() << 10 << 1000;
    }
    void searchHeadIsTheStartOfTheAnswer()
    {
        QFETCH(QString, query);
        QFETCH(int, wanted);
        QFETCH(int, readAtMost);
        generate(300);
        // Notes of one moment in every group of pinned and archived.
        const QDateTime moment(QDate(2026, 1, 1), QTime(2, 30), Qt::UTC);
        // Eight notes of one moment cover every pair of flags: note 0 pinned and archived, 1
        // archived, 2 pinned, 3 neither, then the same again from 4. Their content holds the
        // letters several queries look for.
        for (int i = 0; i < 8; ++i) {
            NoteEntity note = TemporaryStore::newNote(QStringLiteral("tie %1").arg(i),
                                                      QStringLiteral("a ó łó dą"));
            note.modifiedAt = moment;
            note.isPinned = i % 2 == 0;
            note.isArchived = i % 4 < 2;
            note.insert(db());
        }
        // Counts the live notes, archived ones included, after the tie notes are added; a
        // readAtMost of zero in the table stands for this many.
        SqliteStatement live = db().prepare(
            QStringLiteral("SELECT count(*) FROM NoteEntity WHERE isTrashed = 0"));
        live.step();
        const int notes = live.columnInt(0);
        if (readAtMost == 0)
            readAtMost = notes;

        // What reading the answer's order from the start finds.
        const QList<QUuid> answer = scannedSearch(db(), query);
        // The scan's order, but over every live note, so walking it stands for reading the
        // answer's order from the start.
        SqliteStatement order = db().prepare(QStringLiteral(
            "SELECT id FROM NoteEntity WHERE isTrashed = 0 ORDER BY modifiedAt DESC, rowid"));
        QSet<QUuid> matching(answer.cbegin(), answer.cend());
        QList<QUuid> expected;
        int read = 0;
        // Stops at whichever comes first: wanted matches found, readAtMost notes read, or the end
        // of the notes.
        while (expected.size() < wanted && read < readAtMost && order.step()) {
            ++read;
            if (matching.contains(order.columnUuid(0)))
                expected.append(order.columnUuid(0));
        }
        // The head is whole when the query is empty, or when fewer than wanted match and the notes
        // number strictly fewer than readAtMost; in the row that reads as many notes as stored,
        // notes equals readAtMost, so it is not whole although every note was read.
        const bool whole = query.isEmpty() || (answer.size() < wanted && notes < readAtMost);

        SearchHead head;
        const int sorts = sortsDuring(
            db(), [&] { head = NoteRowRepository(db()).searchHead(query, wanted, readAtMost); });
        QCOMPARE(head.ids, expected);
        // The head must also be a prefix of the full indexed search.
        QCOMPARE(head.ids, NoteRowRepository(db()).searchIDs(query).mid(0, head.ids.size()));
        QCOMPARE(head.whole, whole);
        if (whole)
            QCOMPARE(head.ids, answer);
        QCOMPARE(sorts, 0);
    }

    // The index only finds candidates; the results are the scan's.
    void indexedSearchFindsWhatTheScanFinds_data()
    {
        QTest::addColumn<QString>("query");
        // Besides words and parts of words (tk and otatk lie inside notatka), the list holds an
        // empty and a blank query and strings that read as search syntax, such as NEAR(a b) and b"
        // OR "a; the scan treats all of them as plain text.
        const char *queries[] = {"zażółć",     "ZAZOLC",    "gęślą jaźń",   "ab",   "a", "ó",
                                 "abc",        "a\"b",      "\"",           "x*y",  "*", "owca",
                                 "ÓWCA dąb",   "Łódź",      "kot pies dom", "zzz",  "",  " ",
                                 "b\" OR \"a", "NEAR(a b)", "tk",           "otatk"};
        for (const char *query : queries)
            QTest::newRow(query) << QString::fromUtf8(query);
    }
    void indexedSearchFindsWhatTheScanFinds()
    {
        QFETCH(QString, query);
        generate(300);
        NoteRepository repository(db());
        // Changed, moved and deleted notes too: the index follows them.
        const QList<Note> all = repository.fetchNotes(SidebarFilter::allNotes(), SortOption::title);
        // all is ordered by title; the first 20 get new text, the next ten are deleted and the
        // next three grow past StoreSchema::longestIndexedNote, so the list must hold at least 33
        // notes.
        for (int i = 0; i < 20; ++i) {
            Note note = all[i];
            note.content = QStringLiteral("notatka zażółć ") + QString::number(i);
            repository.update(note);
        }
        for (int i = 20; i < 30; ++i)
            repository.deleteNote(all[i].id);
        // Notes too long for the index are read instead; one grows past the
        // bound and shrinks back into the index.
        for (int i = 30; i < 33; ++i) {
            Note note = all[i];
            // Searched words sit both before and after the long run of k, so a match on either
            // side of it is checked.
            note.content = QStringLiteral("ÓWCA dąb zażółć a\"b ") +
                QString(StoreSchema::longestIndexedNote, u'k') + QStringLiteral(" kot pies dom");
            repository.update(note);
        }
        // Note 32 is brought back under the bound, so the index has to take it in again.
        Note shrunk = all[32];
        shrunk.content = QStringLiteral("gęślą jaźń otatk");
        repository.update(shrunk);

        const QList<QUuid> expected = scannedSearch(db(), query);
        QCOMPARE(idsOf(repository.search(query)), expected);
        QCOMPARE(NoteRowRepository(db()).searchIDs(query), expected);
    }
};

QTEST_GUILESS_MAIN(NoteRowsTest)
#include "tst_noterows.moc"
