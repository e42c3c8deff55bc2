/*
 * Checks the small value types for sidebar filters, sorting, the editor's mode and sync state. It
 * covers SidebarFilter equality and hashing, raw string and integer round trips for SortOption,
 * EditorMode and SyncStatus, the order of their allCases lists, and display names in the chosen
 * interface language. Table-driven rows feed each raw value through both directions. A match must
 * map back to the exact same raw value, and a non-match must map to nothing. Labels are read while
 * a TemporarySettings instance is in place, with its app language set before displayName is
 * called.
 */
#include "Store/Model/EditorMode.h"
#include "Store/Model/SidebarFilter.h"
#include "Store/Model/SortOption.h"
#include "Store/Model/SyncStatus.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

namespace {

// Made once per run and shared by every row; only their being distinct matters.
const QUuid idA = QUuid::createUuid();
const QUuid idB = QUuid::createUuid();

// The name is the last path segment: music/jazz gives jazz, and art, with no slash, gives the
// whole path.
Tag tagWith(const QUuid &id, const QString &path, QList<Tag> children = {})
{
    return Tag(id, path.section(QLatin1Char('/'), -1), path, std::move(children));
}

// Sets only id, name and noteCount, the fields the equality rows vary; the rest keep their
// defaults.
Folder folderWith(const QUuid &id, const QString &name, std::int64_t noteCount)
{
    Folder folder;
    folder.id = id;
    folder.name = name;
    folder.noteCount = noteCount;
    return folder;
}

} // namespace

class EnumerationsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // The rows show that tag and folder filters compare by kind and id only. Name, path, children
    // and note count are ignored, a different id makes them unequal, and a tag and a folder
    // sharing an id still differ.
    void filterEquality_data()
    {
        QTest::addColumn<SidebarFilter>("a");
        QTest::addColumn<SidebarFilter>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same plain case")
            << SidebarFilter::trash() << SidebarFilter::trash() << true;
        QTest::newRow("default is all notes")
            << SidebarFilter() << SidebarFilter::allNotes() << true;
        QTest::newRow("all notes vs unfiled")
            << SidebarFilter::allNotes() << SidebarFilter::unfiled() << false;
        QTest::newRow("archived vs trash")
            << SidebarFilter::archived() << SidebarFilter::trash() << false;
        QTest::newRow("tag: same id, other name and children")
            << SidebarFilter::tag(tagWith(idA, QStringLiteral("art")))
            << SidebarFilter::tag(
                   tagWith(idA, QStringLiteral("music/jazz"), {tagWith(idB, QStringLiteral("x"))}))
            << true;
        QTest::newRow("tag: other id, same path")
            << SidebarFilter::tag(tagWith(idA, QStringLiteral("art")))
            << SidebarFilter::tag(tagWith(idB, QStringLiteral("art"))) << false;
        QTest::newRow("folder: same id, renamed and recounted")
            << SidebarFilter::folder(folderWith(idA, QStringLiteral("Praca"), 1))
            << SidebarFilter::folder(folderWith(idA, QStringLiteral("Work"), 7)) << true;
        QTest::newRow("folder: other id")
            << SidebarFilter::folder(folderWith(idA, QStringLiteral("Praca"), 1))
            << SidebarFilter::folder(folderWith(idB, QStringLiteral("Praca"), 1)) << false;
        QTest::newRow("tag vs folder with the same id")
            << SidebarFilter::tag(tagWith(idA, QStringLiteral("a")))
            << SidebarFilter::folder(folderWith(idA, QStringLiteral("a"), 0)) << false;
        QTest::newRow("tag vs all notes") << SidebarFilter::tag(tagWith(idA, QStringLiteral("a")))
                                          << SidebarFilter::allNotes() << false;
    }

    // Both orders are compared so a one-sided operator== is caught. Equal pairs must also hash
    // alike under the same seed, as QSet and QHash need.
    void filterEquality()
    {
        QFETCH(SidebarFilter, a);
        QFETCH(SidebarFilter, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        if (equal)
            QCOMPARE(qHash(a, 7), qHash(b, 7));
    }

    // Seven distinct cases must give seven entries. A tag with the same id but another name must
    // be found, so hashing also ignores the name.
    void filterHashSeparatesCases()
    {
        const QSet<SidebarFilter> filters{SidebarFilter::allNotes(),
                                          SidebarFilter::localFiles(),
                                          SidebarFilter::archived(),
                                          SidebarFilter::trash(),
                                          SidebarFilter::unfiled(),
                                          SidebarFilter::tag(tagWith(idA, "a")),
                                          SidebarFilter::folder(folderWith(idA, "a", 0))};
        QCOMPARE(filters.size(), 7);
        QVERIFY(filters.contains(SidebarFilter::tag(tagWith(idA, QStringLiteral("renamed")))));
    }

    // -1 marks no case. Lookup is exact, so lower-case title, a trailing space, Split with a
    // capital and the empty string match neither enum.
    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("sortOption"); // -1: none
        QTest::addColumn<int>("editorMode"); // -1: none
        QTest::newRow("Modified Date") << "Modified Date" << int(SortOption::modifiedDate) << -1;
        QTest::newRow("Created Date") << "Created Date" << int(SortOption::createdDate) << -1;
        QTest::newRow("Title") << "Title" << int(SortOption::title) << -1;
        QTest::newRow("Word Count") << "Word Count" << int(SortOption::wordCount) << -1;
        QTest::newRow("lower-case title") << "title" << -1 << -1;
        QTest::newRow("trailing space") << "Title " << -1 << -1;
        QTest::newRow("editor") << "editor" << -1 << int(EditorMode::editor);
        QTest::newRow("preview") << "preview" << -1 << int(EditorMode::preview);
        QTest::newRow("split") << "split" << -1 << int(EditorMode::split);
        QTest::newRow("capitalised Split") << "Split" << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1;
    }

    // A raw value that parses must convert back to the identical string, so rawValue and
    // fromRawValue stay inverse.
    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, sortOption);
        QFETCH(int, editorMode);
        const std::optional<SortOption> option = SortOptionValues::fromRawValue(raw);
        QCOMPARE(option ? int(*option) : -1, sortOption);
        if (option)
            QCOMPARE(SortOptionValues::rawValue(*option), raw);
        const std::optional<EditorMode> mode = EditorModeValues::fromRawValue(raw);
        QCOMPARE(mode ? int(*mode) : -1, editorMode);
        if (mode)
            QCOMPARE(EditorModeValues::rawValue(*mode), raw);
    }

    // SyncStatus maps integers 0 to synced, 1 to pending and 2 to conflict; 3 and -1 give nothing.
    void syncStatusRawValues()
    {
        QCOMPARE(SyncStatusValues::fromRawValue(0), std::optional(SyncStatus::synced));
        QCOMPARE(SyncStatusValues::fromRawValue(2), std::optional(SyncStatus::conflict));
        QVERIFY(!SyncStatusValues::fromRawValue(3));
        QVERIFY(!SyncStatusValues::fromRawValue(-1));
        QCOMPARE(SyncStatusValues::rawValue(SyncStatus::pending), 1);
    }

    // The order is fixed; the label test pairs its expected labels with cases by this order.
    void casesAreListedInOrder()
    {
        QCOMPARE(SortOptionValues::allCases(),
                 (QList<SortOption>{SortOption::modifiedDate, SortOption::createdDate,
                                    SortOption::title, SortOption::wordCount}));
        QCOMPARE(EditorModeValues::allCases(),
                 (QList<EditorMode>{EditorMode::editor, EditorMode::preview, EditorMode::split}));
    }

    void labelsFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("sortLabels");
        QTest::addColumn<QStringList>("syncLabels");
        QTest::newRow("pl") << "pl"
                            << QStringList{"Data modyfikacji", "Data utworzenia", "Tytuł",
                                           "Liczba słów"}
                            << QStringList{"Zsynchronizowana", "Tylko lokalnie", "Konflikt"};
        QTest::newRow("en") << "en"
                            << QStringList{"Modified Date", "Created Date", "Title", "Word Count"}
                            << QStringList{"Synced", "Local Only", "Conflict"};
    }

    // Sync labels are read in the order synced, pending, conflict, the order of the table's lists.
    void labelsFollowTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, sortLabels);
        QFETCH(QStringList, syncLabels);
        TemporarySettings settings;
        settings.settings().setAppLanguage(language);
        QStringList sort;
        for (SortOption option : SortOptionValues::allCases())
            sort.append(SortOptionValues::displayName(option));
        QCOMPARE(sort, sortLabels);
        QCOMPARE((QStringList{SyncStatusValues::displayName(SyncStatus::synced),
                              SyncStatusValues::displayName(SyncStatus::pending),
                              SyncStatusValues::displayName(SyncStatus::conflict)}),
                 syncLabels);
    }
};

QTEST_GUILESS_MAIN(EnumerationsTest)
#include "tst_enumerations.moc"
