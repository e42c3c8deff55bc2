/*
 * Runs NoteRepository against a temporary store. init seeds each slot with four tags, two nested
 * folders and the eight notes in the table above the class. Each slot gets a fresh store and
 * cleanup drops it, so no test sees another's writes. The tests cover listing by sidebar filter
 * and sort, search folding, how a save rewrites text, tag links and the NoteRow tag count, flag
 * toggles, deletion, lookup by file path, rollback on a failed save, and the cost of reading
 * nested tags. Cost is measured in statement steps and changed rows rather than in time.
 */
#include "Store/Model/Entities/FolderEntity.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Repositories/NoteFetchRequest.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Text/TagExtraction.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <sqlite3.h>

#include <functional>

namespace {

QDateTime at(int hour)
{
    // The table's created and modified numbers become hours of one fixed UTC day, so their order
    // is the dates' order.
    return QDateTime(QDate(2026, 1, 1), QTime(hour, 0), Qt::UTC);
}

int count(SqliteConnection &db, const QString &sql)
{
    SqliteStatement statement = db.prepare(sql);
    // Returns the first column of the first row, or -1 when the query yields no row.
    return statement.step() ? statement.columnInt(0) : -1;
}

// Statements started and rows produced on the connection while `work` runs:
// what a read costs, whatever the machine's speed.
qint64 storeWork(SqliteConnection &db, const std::function<void()> &work)
{
    qint64 steps = 0;
    // Counts one event per statement start and one per result row into steps through the context
    // pointer. The lambda captures nothing, so it converts to the C callback type.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_ROW,
        [](unsigned, void *counter, void *, void *) {
            ++*static_cast<qint64 *>(counter);
            return 0;
        },
        &steps);
    work();
    // The trace is removed before returning; otherwise later statements would write through a
    // pointer to the finished local steps.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return steps;
}

// A chain of stored tags a, a/a, a/a/a, … with the given number of levels,
// every one linked to the note (as saving "#a/a/…/a" links it).
void linkNestedTags(SqliteConnection &db, const QUuid &noteID, int levels)
{
    QList<QUuid> ids;
    QString path;
    // Each level's parent is the previous level. After three levels the path is a/a/a, with parent
    // a/a.
    std::optional<QUuid> parent;
    for (int level = 0; level < levels; ++level) {
        path += path.isEmpty() ? QStringLiteral("a") : QStringLiteral("/a");
        const TagEntity tag{QUuid::createUuid(), QStringLiteral("a"), path, parent};
        tag.insert(db);
        ids.append(tag.id);
        parent = tag.id;
    }
    NoteEntity::setTagIDs(db, noteID, ids);
}

} // namespace

// Eight notes covering every filter, with distinct dates and word counts so
// that each sort order gives its own sequence:
//
//   key    title    created modified words pinned archived trashed file tags        folders
//   alpha  Alpha    1       8        50    -      -        -       -    art         F1
//   beta   beta     2       7        10    yes    -        -       -    artist      -
//   gamma  Gamma    3       6        300   -      -        -       yes  art/modern  F1 F2
//   delta  Delta    4       5        5     -      yes      -       -    art         F1
//   eps    Epsilon  5       4        70    -      -        yes     -    art         F2
//   zeta   Zeta     6       3        0     -      yes      yes     -    -           -
//   eta    Ęta      7       9        120   -      -        -       -    -           F2 (inside F1)
//   theta  theta    8       1        20    yes    -        -       yes  music       -
class NoteRepositoryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryStore> m_store;
    // Note ids by the keys in the table; keys() maps listed notes back to these keys.
    QHash<QString, QUuid> m_notes;
    QHash<QString, QUuid> m_ids; // tags and folders by name

    SqliteConnection &db() { return m_store->db(); }

    QStringList keys(const QList<Note> &notes) const
    {
        QStringList result;
        for (const Note &note : notes)
            result.append(m_notes.key(note.id, note.title));
        return result;
    }

    SidebarFilter filterNamed(const QString &name)
    {
        if (name == "allNotes")
            return SidebarFilter::allNotes();
        if (name == "localFiles")
            return SidebarFilter::localFiles();
        if (name == "archived")
            return SidebarFilter::archived();
        if (name == "trash")
            return SidebarFilter::trash();
        if (name == "unfiled")
            return SidebarFilter::unfiled();
        if (name.startsWith("tag:")) {
            const QString path = name.mid(4);
            // The Tag gets a fresh random id that matches no stored tag. The expected results
            // therefore rest on matching by path, as the "tag:ar" row shows for a prefix without a
            // slash.
            return SidebarFilter::tag(Tag(QUuid::createUuid(), path.section('/', -1), path));
        }
        Folder folder;
        // Any other name is read as "folder:" plus a folder name from m_ids; mid(7) skips that
        // prefix.
        folder.id = m_ids.value(name.mid(7));
        return SidebarFilter::folder(folder);
    }

    void addNote(const QString &key, const QString &title, const QString &content, int created,
                 int modified, int words, bool pinned, bool archived, bool trashed, bool file,
                 const QStringList &tags, const QStringList &folders)
    {
        NoteEntity note = TemporaryStore::newNote(title, content);
        note.createdAt = at(created);
        note.modifiedAt = at(modified);
        note.wordCount = words;
        note.isPinned = pinned;
        note.isArchived = archived;
        note.isTrashed = trashed;
        if (trashed)
            note.trashedAt = at(10);
        if (file) {
            note.sourceFilePath = QStringLiteral("/notes/%1.md").arg(key);
            note.bookmarkData = QByteArray("bookmark");
        }
        note.insert(db());
        QList<QUuid> tagIDs, folderIDs;
        for (const QString &tag : tags)
            tagIDs.append(m_ids.value(tag));
        for (const QString &folder : folders)
            folderIDs.append(m_ids.value(folder));
        NoteEntity::setTagIDs(db(), note.id, tagIDs);
        NoteEntity::setFolderIDs(db(), note.id, folderIDs);
        m_notes.insert(key, note.id);
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void init()
    {
        // A new store per slot, so writes made by one test never reach the next.
        m_store = std::make_unique<TemporaryStore>();
        m_notes.clear();
        m_ids.clear();
        // Parents come before their children, so art's id is already in m_ids when art/modern
        // looks it up. artist shares the prefix "art" but has no parent.
        for (const QString path : {"art", "artist", "art/modern", "music"}) {
            TagEntity tag{QUuid::createUuid(), path.section('/', -1), path, std::nullopt};
            if (path.contains('/'))
                tag.parentID = m_ids.value(path.section('/', 0, 0));
            tag.insert(db());
            m_ids.insert(path, tag.id);
        }
        FolderEntity f1{QUuid::createUuid(), "F1", 1, std::nullopt};
        // F2 sits inside F1 through its parent id.
        FolderEntity f2{QUuid::createUuid(), "F2", 0, f1.id};
        f1.insert(db());
        f2.insert(db());
        m_ids.insert("F1", f1.id);
        m_ids.insert("F2", f2.id);

        addNote("alpha", "Alpha", "Zażółć gęślą jaźń #art", 1, 8, 50, false, false, false, false,
                {"art"}, {"F1"});
        addNote("beta", "beta", "100% pewności, pół_na_pół #artist", 2, 7, 10, true, false, false,
                false, {"artist"}, {});
        addNote("gamma", "Gamma", "Café au lait #art/modern", 3, 6, 300, false, false, false, true,
                {"art/modern"}, {"F1", "F2"});
        addNote("delta", "Delta", "Archiwum ŁÓDŹ #art", 4, 5, 5, false, true, false, false, {"art"},
                {"F1"});
        addNote("eps", "Epsilon", "Kosz café #art", 5, 4, 70, false, false, true, false, {"art"},
                {"F2"});
        addNote("zeta", "Zeta", "", 6, 3, 0, false, true, true, false, {}, {});
        addNote("eta", "Ęta", "Straße", 7, 9, 120, false, false, false, false, {}, {"F2"});
        addNote("theta", "theta", "music #music", 8, 1, 20, true, false, false, true, {"music"},
                {});
    }

    void cleanup() { m_store.reset(); }

    void fetchNotesByFilterAndSort_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<SortOption>("sort");
        QTest::addColumn<QStringList>("expected");
        const SortOption modified = SortOption::modifiedDate;
        QTest::newRow("all, modified")
            << "allNotes" << modified << QStringList{"beta", "theta", "eta", "alpha", "gamma"};
        // Pinned first by created, theta 8 then beta 2. The rest follow: eta 7, gamma 3, alpha 1.
        QTest::newRow("all, created") << "allNotes" << SortOption::createdDate
                                      << QStringList{"theta", "beta", "eta", "gamma", "alpha"};
        // Ę is U+0118, after every ASCII letter, so Ęta sorts after Alpha and Gamma. beta and
        // theta lead only because they are pinned.
        QTest::newRow("all, title by code point")
            << "allNotes" << SortOption::title
            << QStringList{"beta", "theta", "alpha", "gamma", "eta"};
        // Largest first within each group: pinned theta 20 and beta 10, then gamma 300, eta 120,
        // alpha 50.
        QTest::newRow("all, word count") << "allNotes" << SortOption::wordCount
                                         << QStringList{"theta", "beta", "gamma", "eta", "alpha"};
        QTest::newRow("local files") << "localFiles" << modified << QStringList{"theta", "gamma"};
        QTest::newRow("archived, not trashed") << "archived" << modified << QStringList{"delta"};
        QTest::newRow("trash, archived or not")
            << "trash" << modified << QStringList{"eps", "zeta"};
        QTest::newRow("tag with descendants, not artist")
            << "tag:art" << modified << QStringList{"alpha", "gamma"};
        QTest::newRow("tag artist") << "tag:artist" << modified << QStringList{"beta"};
        QTest::newRow("nested tag")
            << "tag:art/modern" << SortOption::title << QStringList{"gamma"};
        QTest::newRow("tag prefix without slash") << "tag:ar" << modified << QStringList{};
        QTest::newRow("folder, own notes only")
            << "folder:F1" << modified << QStringList{"alpha", "gamma"};
        QTest::newRow("subfolder")
            << "folder:F2" << SortOption::wordCount << QStringList{"gamma", "eta"};
        // Notes with no folder link, apart from zeta, which is archived and trashed.
        QTest::newRow("unfiled") << "unfiled" << modified << QStringList{"beta", "theta"};
    }

    void fetchNotesByFilterAndSort()
    {
        QFETCH(QString, filter);
        QFETCH(SortOption, sort);
        QFETCH(QStringList, expected);
        NoteRepository repository(db());
        const SidebarFilter sidebarFilter = filterNamed(filter);
        QCOMPARE(keys(repository.fetchNotes(sidebarFilter, sort)), expected);
        // The request's count must agree with the number of notes listed for the same filter and
        // sort.
        QCOMPARE(NoteFetchRequest::forFilter(sidebarFilter, sort).count(db()), expected.size());
    }

    void listedNotesEqualSingleReads()
    {
        NoteRepository repository(db());
        // Results that fill their stretch of the table and ones spread thinly
        // over it (local files: the third and the eighth note) are read back
        // differently; both must give the whole record.
        const QList<Note> notes = repository.fetchNotes(SidebarFilter::trash(), SortOption::title) +
            repository.fetchNotes(SidebarFilter::allNotes(), SortOption::title) +
            repository.fetchNotes(SidebarFilter::localFiles(), SortOption::title);
        // Two trashed notes, five listed, and two local files: 9 in all.
        QCOMPARE(notes.size(), 9);
        for (const Note &note : notes)
            QCOMPARE(repository.fetchByID(note.id), std::optional<Note>(note));
        const Note gamma = *repository.fetchByID(m_notes["gamma"]);
        QCOMPARE(gamma.folderIDs.size(), 2);
        QCOMPARE(gamma.tags.size(), 1);
        QCOMPARE(gamma.tags[0].fullPath, QStringLiteral("art/modern"));
        const Note alpha = *repository.fetchByID(m_notes["alpha"]);
        // alpha links only art; art/modern comes as art's stored child. artist is not art's child,
        // so there is exactly one.
        QCOMPARE(alpha.tags[0].children.size(), 1); // art brings its stored subtree
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The query is folded to match Zażółć in alpha's text.
        QTest::newRow("upper case with accents") << "ZAŻÓŁĆ" << QStringList{"alpha"};
        // Accents fold away, except that ł stays a letter of its own: "zazołc" finds alpha, and
        // "zazolc" finds nothing.
        QTest::newRow("without accents") << "zazołc" << QStringList{"alpha"};
        QTest::newRow("ł is a letter of its own") << "zazolc" << QStringList{};
        // eps also contains café but is trashed.
        QTest::newRow("trash excluded") << "cafe" << QStringList{"gamma"};
        QTest::newRow("accent in the query") << "CAFÉ" << QStringList{"gamma"};
        // delta is archived and still found; ŁÓDŹ matches through case and accent folding.
        QTest::newRow("archived included") << "łodz" << QStringList{"delta"};
        // % and _ are wildcards in SQL LIKE. Here they must match only beta, whose text contains
        // them.
        QTest::newRow("percent is literal") << "%" << QStringList{"beta"};
        QTest::newRow("underscore is literal") << "pół_na" << QStringList{"beta"};
        QTest::newRow("underscore alone") << "_" << QStringList{"beta"};
        // ß folds to ss, so STRASSE finds eta's Straße.
        QTest::newRow("full case folding") << "STRASSE" << QStringList{"eta"};
        // Ęta, beta and theta contain "eta" in their titles; trashed Zeta is left out. Order is by
        // modified date alone (9, 7, 1), so pinned theta does not rise.
        QTest::newRow("titles, newest first, not pinned first")
            << "eta" << QStringList{"eta", "beta", "theta"};
        QTest::newRow("phrase") << "au lait" << QStringList{"gamma"};
        // The two leading spaces are kept, and gamma's text has only one space before "lait".
        QTest::newRow("query not trimmed") << "  lait" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(keys(NoteRepository(db()).search(query)), expected);
    }

    void searchSeesUpdatedText()
    {
        NoteRepository repository(db());
        // zeta is trashed and archived. Once out of the trash it is still archived, and search
        // includes archived notes.
        Note note = *repository.fetchByID(m_notes["zeta"]);
        note.isTrashed = false;
        note.content = QStringLiteral("Świeży tekst");
        repository.update(note);
        QCOMPARE(keys(repository.search(QStringLiteral("swiezy"))), QStringList{"zeta"});
    }

    void updateReplacesTagLinksAndKeepsTagRows()
    {
        NoteRepository repository(db());
        Note note = *repository.fetchByID(m_notes["alpha"]);
        const QDateTime created = note.createdAt;
        note.content = QStringLiteral("# Alpha\n#x/y and #z, also #art");
        note.modifiedAt = at(11);
        // The changed createdAt and syncStatus are expected back as the old creation date and as
        // pending.
        note.createdAt = at(0);
        note.syncStatus = SyncStatus::synced;
        repository.update(note);

        Note stored = *repository.fetchByID(note.id);
        QStringList paths;
        for (const Tag &tag : stored.tags)
            paths.append(tag.fullPath);
        paths.sort();
        QCOMPARE(paths, (QStringList{"art", "x", "x/y", "z"}));
        QCOMPARE(stored.modifiedAt, at(11));
        QCOMPARE(stored.createdAt, created);
        QCOMPARE(stored.syncStatus, SyncStatus::pending);
        const int tagRows = count(db(), "SELECT count(*) FROM TagEntity");
        // The four seeded tags plus x, x/y and z. x is created as the parent of x/y.
        QCOMPARE(tagRows, 7);
        const TagEntity y = TagEntity::findOrCreate(db(), "x/y");
        QCOMPARE(y.parentID, std::optional<QUuid>(TagEntity::findOrCreate(db(), "x").id));

        // Removing every tag from the text drops the links but keeps the tag rows; art then
        // reaches only gamma.
        stored.content = QStringLiteral("no tags left");
        repository.update(stored);
        QVERIFY(repository.fetchByID(note.id)->tags.isEmpty());
        QCOMPARE(count(db(), "SELECT count(*) FROM TagEntity"), tagRows);
        QCOMPARE(keys(repository.fetchNotes(filterNamed("tag:art"), SortOption::title)),
                 QStringList{"gamma"});
    }

    // A save writes only the tag links that change, so a note of thousands
    // of tags costs a handful of rows per save, not two per tag; the list
    // row's tag count follows.
    void savingWritesOnlyChangedTagLinks()
    {
        NoteRepository repository(db());
        Note note = *repository.fetchByID(m_notes["beta"]);
        QString text;
        // 2000 distinct tags, t0 through t1999.
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("#t%1 ").arg(i);
        note.content = text;
        repository.update(note);
        const auto rowsWritten = [&](const QString &content) {
            note.content = content;
            // Counts rows changed by one save, through sqlite3_total_changes64 before and after.
            const sqlite3_int64 before = sqlite3_total_changes64(db().handle());
            repository.update(note);
            return sqlite3_total_changes64(db().handle()) - before;
        };
        const QString id = SqliteStatement::uuidText(note.id);
        const auto tagCount = [&] {
            return count(db(),
                         QStringLiteral("SELECT tagCount FROM NoteRow WHERE id = '%1'").arg(id));
        };
        QCOMPARE(tagCount(), 2000);
        const qint64 sameTags = rowsWritten(text + QStringLiteral("more words"));
        QVERIFY2(sameTags < 200, qPrintable(QString::number(sameTags)));
        const qint64 oneSwapped =
            rowsWritten(QString(text).replace(QStringLiteral("#t7 "), QStringLiteral("#new ")));
        // Swapping one tag adds one new tag row and changes a few links, so it may cost only a
        // little more than the save above.
        QVERIFY2(oneSwapped < sameTags + 20, qPrintable(QString::number(oneSwapped)));
        QCOMPARE(tagCount(), 2000);
        const Note stored = *repository.fetchByID(note.id);
        QStringList paths;
        for (const Tag &tag : stored.tags)
            paths.append(tag.fullPath);
        QVERIFY(paths.contains(QStringLiteral("new")));
        QVERIFY(!paths.contains(QStringLiteral("t7")));
    }

    void operationsOnAMissingNoteChangeNothing()
    {
        NoteRepository repository(db());
        Note ghost = *repository.fetchByID(m_notes["alpha"]);
        ghost.id = QUuid::createUuid();
        ghost.content = QStringLiteral("#brand/new");
        // total_changes() counts every row changed on this connection so far; an equal count
        // afterwards means nothing was written.
        const int changesBefore = count(db(), "SELECT total_changes()");
        // A save of it is reported: the text would otherwise be lost unseen.
        QVERIFY_THROWS_EXCEPTION(SqliteError, repository.update(ghost));
        // Unlike update, these operations on an unknown id return without an exception.
        repository.togglePin(ghost.id);
        repository.toggleArchive(ghost.id);
        repository.moveToTrash(ghost.id);
        repository.restoreFromTrash(ghost.id);
        repository.deleteNote(ghost.id);
        QCOMPARE(count(db(), "SELECT total_changes()"), changesBefore);
        QVERIFY(!repository.fetchByID(ghost.id));
    }

    void flagsChangeOnlyThemselves()
    {
        NoteRepository repository(db());
        const QUuid gamma = m_notes["gamma"];
        // Every note starts as synced, so the pending status after a pin can only come from the
        // toggle.
        db().execute("UPDATE NoteEntity SET syncStatus = 0");
        const Note before = *repository.fetchByID(gamma);

        repository.togglePin(gamma);
        Note after = *repository.fetchByID(gamma);
        QVERIFY(after.isPinned);
        QCOMPARE(after.modifiedAt, before.modifiedAt);
        QCOMPARE(after.syncStatus, SyncStatus::pending);
        // Both local files are now pinned, so the modified order decides: gamma 6 comes before
        // theta 1.
        QCOMPARE(keys(repository.fetchNotes(SidebarFilter::localFiles(), SortOption::modifiedDate)),
                 (QStringList{"gamma", "theta"}));

        repository.toggleArchive(gamma);
        repository.moveToTrash(gamma);
        after = *repository.fetchByID(gamma);
        QVERIFY(after.isPinned && after.isArchived && after.isTrashed);
        QVERIFY(after.trashedAt);
        // trashedAt is set to the current time, checked within a minute.
        QVERIFY(qAbs(after.trashedAt->secsTo(QDateTime::currentDateTimeUtc())) < 60);
        QCOMPARE(after.modifiedAt, before.modifiedAt);

        // Restored from the trash, an archived note returns to the archive.
        repository.restoreFromTrash(gamma);
        after = *repository.fetchByID(gamma);
        QVERIFY(!after.isTrashed && !after.trashedAt && after.isArchived && after.isPinned);
        QCOMPARE(keys(repository.fetchNotes(SidebarFilter::archived(), SortOption::modifiedDate)),
                 (QStringList{"gamma", "delta"}));
    }

    // A save of the editor's text, made before the list pinned, archived
    // or trashed the note, stores the text and leaves those flags as the
    // list set them; the record it hands back says so.
    void aTextSaveKeepsTheFlagsTheListSet()
    {
        NoteRepository repository(db());
        const QUuid gamma = m_notes["gamma"];
        Note edited = *repository.fetchByID(gamma);
        repository.togglePin(gamma);
        repository.toggleArchive(gamma);
        repository.moveToTrash(gamma);
        const Note flagged = *repository.fetchByID(gamma);
        edited.content = QStringLiteral("typed before the list's change #kept");
        edited.title = QStringLiteral("typed");
        edited.modifiedAt = at(12);

        // The text save receives the tag paths as a separate list and returns the record as
        // stored, flags included.
        const Note returned = repository.updateText(edited, {QStringLiteral("kept")});
        const Note stored = *repository.fetchByID(gamma);
        QCOMPARE(stored.content, edited.content);
        QCOMPARE(stored.title, QStringLiteral("typed"));
        QCOMPARE(stored.modifiedAt, at(12));
        QCOMPARE(stored.tags.size(), 1);
        for (const Note &note : {stored, returned}) {
            QVERIFY(note.isPinned && note.isArchived && note.isTrashed);
            QCOMPARE(note.trashedAt, flagged.trashedAt);
        }
        QCOMPARE(returned.content, edited.content);
    }

    void deleteKeepsTagsAndFolders()
    {
        NoteRepository repository(db());
        repository.deleteNote(m_notes["alpha"]);
        QVERIFY(!repository.fetchByID(m_notes["alpha"]));
        // The seeded four tags and two folders remain.
        QCOMPARE(count(db(), "SELECT count(*) FROM TagEntity"), 4);
        QCOMPARE(count(db(), "SELECT count(*) FROM FolderEntity"), 2);
        QCOMPARE(keys(repository.fetchNotes(filterNamed("folder:F1"), SortOption::title)),
                 QStringList{"gamma"});
    }

    void fetchBySourceFilePath()
    {
        NoteRepository repository(db());
        QCOMPARE(repository.fetchBySourceFilePath("/notes/theta.md")->id, m_notes["theta"]);
        db().execute(
            "UPDATE NoteEntity SET isTrashed = 1 WHERE sourceFilePath = '/notes/gamma.md'");
        // A trashed note is still found by its file path.
        QCOMPARE(repository.fetchBySourceFilePath("/notes/gamma.md")->id, m_notes["gamma"]);
        // The path must match exactly: % is not a wildcard, and case matters.
        QVERIFY(!repository.fetchBySourceFilePath("/notes/%.md"));
        QVERIFY(!repository.fetchBySourceFilePath("/notes/THETA.md"));
    }

    // A note whose one line is a 100,000-character nested tag saves and
    // reads back with the deepest tag's levels and all their parents.
    void longNestedTagSavesAndReadsBack()
    {
        NoteRepository repository(db());
        Note note = *repository.fetchByID(m_notes["zeta"]);
        // One tag line of 50,001 levels, far deeper than TagExtraction::maximumDepth.
        note.content = QLatin1Char('#') + QStringLiteral("a/").repeated(50'000) + u'a';
        repository.update(note);

        const Note stored = *repository.fetchByID(note.id);
        QCOMPARE(stored.content, note.content);
        QCOMPARE(stored.tags.size(), TagExtraction::maximumDepth);
        // A chain of n levels of "a" has a longest path of 2n−1 characters; for example, a/a/a is
        // 5.
        QCOMPARE(count(db(), "SELECT max(length(fullPath)) FROM TagEntity"),
                 2 * TagExtraction::maximumDepth - 1);
    }

    // Each linked tag comes with its subtree, and in a chain every subtree
    // holds the rest of the chain: reading a chain twice as long must cost
    // about twice the work, not four times.
    void readingNestedTagsCostsTheirCount_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("one note") << false;
        QTest::newRow("notes list") << true;
    }

    void readingNestedTagsCostsTheirCount()
    {
        QFETCH(bool, list);
        NoteRepository repository(db());
        const auto read = [&](const QUuid &noteID, int levels) {
            // Tags and links are cleared before each run, so only the chain being measured exists.
            db().execute("DELETE FROM NoteTags; DELETE FROM TagEntity");
            linkNestedTags(db(), noteID, levels);
            Note note;
            const qint64 work = storeWork(db(), [&] {
                if (list) {
                    for (const Note &listed :
                         repository.fetchNotes(SidebarFilter::allNotes(), SortOption::title))
                        if (listed.id == noteID)
                            note = listed;
                } else {
                    note = *repository.fetchByID(noteID);
                }
            });
            // The root's value holds every level below it.
            int depth = 0;
            for (const Tag &linked : std::as_const(note.tags)) {
                int levelsBelow = 0;
                // Follows the first child down from each linked tag, counting levels.
                for (const Tag *tag = &linked; tag; ++levelsBelow)
                    tag = tag->children.isEmpty() ? nullptr : &tag->children.first();
                depth = std::max(depth, levelsBelow);
            }
            return std::pair(work, depth);
        };

        const auto [shorterWork, shorterDepth] = read(m_notes["alpha"], 100);
        const auto [longerWork, longerDepth] = read(m_notes["alpha"], 200);
        QCOMPARE(shorterDepth, 100);
        QCOMPARE(longerDepth, 200);
        const double ratio = double(longerWork) / double(shorterWork);
        // Linear cost gives a ratio near 2 and quadratic cost near 4; 2.5 separates the two.
        QVERIFY2(ratio <= 2.5, qPrintable(QStringLiteral("work grew %1 times").arg(ratio)));
    }

    void failedUpdateRollsBackWhole()
    {
        NoteRepository repository(db());
        Note note = *repository.fetchByID(m_notes["beta"]);
        note.title = QStringLiteral("Changed");
        note.content = QStringLiteral("#fresh/tag");
        db().execute("CREATE TEMP TRIGGER refuseLinks BEFORE INSERT ON NoteTags "
                     "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        QVERIFY_THROWS_EXCEPTION(SqliteError, repository.update(note));
        db().execute("DROP TRIGGER refuseLinks");

        // Nothing of the failed call was kept, and the next call does not
        // carry any of it into the store either.
        repository.togglePin(m_notes["alpha"]);
        const Note stored = *repository.fetchByID(note.id);
        QCOMPARE(stored.title, QStringLiteral("beta"));
        QCOMPARE(stored.tags.size(), 1);
        // Still four tag rows, so neither fresh nor fresh/tag was kept.
        QCOMPARE(count(db(), "SELECT count(*) FROM TagEntity"), 4);
        QVERIFY(!db().inTransaction());
    }
};

QTEST_GUILESS_MAIN(NoteRepositoryTest)
#include "tst_noterepository.moc"
