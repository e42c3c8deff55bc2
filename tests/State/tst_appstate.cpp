/*
 * Qt Test suite for AppState that checks its defaults, checks that each setter emits its change
 * signal only when the stored value really changes, and checks how the selected note keeps the
 * selected identifier in step. The data-driven test gives each row a prepare step, which runs
 * before any spy exists, an assign step, and the list of signal names it expects. Spies attaches
 * one QSignalSpy per change signal, and fired() flattens their counts into names in its own fixed
 * table order. Expected lists must therefore follow that table order, not the order of emission.
 */
#include "State/AppState.h"
#include "Support/TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Each call gives a new random id, so two calls never yield the same note; modifiedAt is set equal
// to createdAt.
Note sampleNote()
{
    Note note;
    note.id = QUuid::createUuid();
    note.title = QStringLiteral("Plan");
    note.content = QStringLiteral("# Plan\n");
    note.createdAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC);
    note.modifiedAt = note.createdAt;
    return note;
}

// Every change signal of AppState, counted by name.
struct Spies
{
    // Spies only count emissions made after they are constructed, which is why the data-driven
    // test creates them after the prepare step.
    explicit Spies(AppState &state)
        : selectedNoteID(&state, &AppState::selectedNoteIDChanged)
        , sidebarFilter(&state, &AppState::sidebarFilterChanged)
        , editorMode(&state, &AppState::editorModeChanged)
        , sortOption(&state, &AppState::sortOptionChanged)
        , searchQuery(&state, &AppState::searchQueryChanged)
        , searchActive(&state, &AppState::isSearchActiveChanged)
        , exportSheet(&state, &AppState::isExportSheetPresentedChanged)
        , assistant(&state, &AppState::isAIAssistantVisibleChanged)
        , selectedNote(&state, &AppState::selectedNoteChanged)
    {
    }

    // A name appears once per recorded emission, so a signal emitted twice gives two entries; the
    // result is grouped in this table's order whatever the emission order was.
    QStringList fired() const
    {
        QStringList names;
        const std::pair<const char *, const QSignalSpy *> all[] = {
            {"selectedNoteID", &selectedNoteID},
            {"sidebarFilter", &sidebarFilter},
            {"editorMode", &editorMode},
            {"sortOption", &sortOption},
            {"searchQuery", &searchQuery},
            {"isSearchActive", &searchActive},
            {"isExportSheetPresented", &exportSheet},
            {"isAIAssistantVisible", &assistant},
            {"selectedNote", &selectedNote}};
        for (const auto &[name, spy] : all) {
            for (qsizetype i = 0; i < spy->count(); ++i)
                names << QString::fromLatin1(name);
        }
        return names;
    }

    QSignalSpy selectedNoteID, sidebarFilter, editorMode, sortOption, searchQuery, searchActive,
        exportSheet, assistant, selectedNote;
};

using Step = std::function<void(AppState &)>;

} // namespace

// Registering Step with the meta-type system lets a std::function serve as a QTest data column
// through addColumn and QFETCH.
Q_DECLARE_METATYPE(Step)

class AppStateTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all test functions, so every AppState built below is created under the
    // isolated paths.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // These defaults are what the data rows below treat as "fresh": the rows for split,
    // modifiedDate, allNotes and false flags expect no signal because they assign these same
    // values.
    void freshState()
    {
        AppState state;
        QVERIFY(state.selectedNoteID().isNull());
        QCOMPARE(state.sidebarFilter(), SidebarFilter::allNotes());
        QCOMPARE(state.editorMode(), EditorMode::split);
        QCOMPARE(state.sortOption(), SortOption::modifiedDate);
        QCOMPARE(state.searchQuery(), QString());
        QVERIFY(!state.isSearchActive());
        QVERIFY(!state.isExportSheetPresented());
        QVERIFY(!state.isAIAssistantVisible());
        QVERIFY(!state.selectedNote().has_value());
    }

    // What each sequence of assignments on a fresh state tells observers.
    void assignmentsNotifyOnlyRealChanges_data()
    {
        QTest::addColumn<Step>("prepare");
        QTest::addColumn<Step>("assign");
        QTest::addColumn<QStringList>("fired");

        // A no-op prepare for rows that start straight from the defaults.
        const Step nothing = [](AppState &) {};
        // work and workRenamed share an id but differ in name, while other shares the name but has
        // a new id; the rows below show that filter change detection follows the tag id, not its
        // name.
        const Tag work(QUuid::createUuid(), QStringLiteral("work"), QStringLiteral("work"));
        const Tag workRenamed(work.id, QStringLiteral("praca"), QStringLiteral("praca"));
        const Tag other(QUuid::createUuid(), QStringLiteral("work"), QStringLiteral("work"));
        const Note note = sampleNote();
        // edited keeps the note's id and changes only the content, so only the note itself
        // differs.
        Note edited = note;
        edited.content += QStringLiteral("more\n");

        // The first assignment changes the mode and signals; the second repeats the same value and
        // is silent, so exactly one entry is expected.
        QTest::newRow("preview twice") << nothing << Step([](AppState &s) {
            s.setEditorMode(EditorMode::preview);
            s.setEditorMode(EditorMode::preview);
        }) << QStringList{u"editorMode"_qs};
        QTest::newRow("split on fresh")
            << nothing << Step([](AppState &s) { s.setEditorMode(EditorMode::split); })
            << QStringList();
        QTest::newRow("same sort")
            << nothing << Step([](AppState &s) { s.setSortOption(SortOption::modifiedDate); })
            << QStringList();
        QTest::newRow("new sort") << nothing
                                  << Step([](AppState &s) { s.setSortOption(SortOption::title); })
                                  << QStringList{u"sortOption"_qs};
        QTest::newRow("all notes again")
            << nothing << Step([](AppState &s) { s.setSidebarFilter(SidebarFilter::allNotes()); })
            << QStringList();
        // The filter is first set to work outside the spies; the renamed tag with the same id then
        // counts as no change and emits nothing.
        QTest::newRow("tag renamed") << Step([work](AppState &s) {
            s.setSidebarFilter(SidebarFilter::tag(work));
        }) << Step([workRenamed](AppState &s) {
            s.setSidebarFilter(SidebarFilter::tag(workRenamed));
        }) << QStringList();
        // The same name under a different id is a different filter, so one signal is expected.
        QTest::newRow("another tag of the same name")
            << Step([work](AppState &s) { s.setSidebarFilter(SidebarFilter::tag(work)); })
            << Step([other](AppState &s) { s.setSidebarFilter(SidebarFilter::tag(other)); })
            << QStringList{u"sidebarFilter"_qs};
        QTest::newRow("search text twice") << nothing << Step([](AppState &s) {
            s.setSearchQuery(u"kot"_qs);
            s.setSearchQuery(u"kot"_qs);
        }) << QStringList{u"searchQuery"_qs};
        // Each flag is set twice and signals once; the expected names follow the Spies table
        // order.
        QTest::newRow("flags set twice")
            << nothing << Step([](AppState &s) {
                   s.setSearchActive(true);
                   s.setSearchActive(true);
                   s.setExportSheetPresented(true);
                   s.setExportSheetPresented(true);
                   s.setAIAssistantVisible(true);
                   s.setAIAssistantVisible(true);
               })
            << QStringList{u"isSearchActive"_qs, u"isExportSheetPresented"_qs,
                           u"isAIAssistantVisible"_qs};
        QTest::newRow("flag set false on fresh")
            << nothing << Step([](AppState &s) { s.setExportSheetPresented(false); })
            << QStringList();
        // Selecting a note on a fresh state changes both the identifier and the note, so both
        // signals fire.
        QTest::newRow("select a note")
            << nothing << Step([note](AppState &s) { s.setSelectedNote(note); })
            << QStringList{u"selectedNoteID"_qs, u"selectedNote"_qs};
        QTest::newRow("identical note again")
            << Step([note](AppState &s) { s.setSelectedNote(note); })
            << Step([note](AppState &s) { s.setSelectedNote(note); }) << QStringList();
        // The copy keeps the id, so the identifier signal stays silent while the note signal fires
        // for the new content.
        QTest::newRow("copy with new content")
            << Step([note](AppState &s) { s.setSelectedNote(note); })
            << Step([edited](AppState &s) { s.setSelectedNote(edited); })
            << QStringList{u"selectedNote"_qs};
        // Clearing with nullopt resets both the note and its identifier, so both signal.
        QTest::newRow("clear selection")
            << Step([note](AppState &s) { s.setSelectedNote(note); })
            << Step([](AppState &s) { s.setSelectedNote(std::nullopt); })
            << QStringList{u"selectedNoteID"_qs, u"selectedNote"_qs};
        // Setting only the identifier never emits selectedNoteChanged.
        QTest::newRow("identifier alone")
            << nothing << Step([](AppState &s) { s.setSelectedNoteID(QUuid::createUuid()); })
            << QStringList{u"selectedNoteID"_qs};
    }
    void assignmentsNotifyOnlyRealChanges()
    {
        QFETCH(Step, prepare);
        QFETCH(Step, assign);
        QFETCH(QStringList, fired);
        AppState state;
        // The prepare step runs before the spies are attached, so none of its signals are counted.
        prepare(state);
        Spies spies(state);
        assign(state);
        QCOMPARE(spies.fired(), fired);
    }

    // Although the renamed tag emits no signal, the stored filter still takes the new value, as
    // the name read back shows.
    void sameTagFilterKeepsTheNewValue()
    {
        AppState state;
        const Tag work(QUuid::createUuid(), QStringLiteral("work"), QStringLiteral("work"));
        state.setSidebarFilter(SidebarFilter::tag(work));
        state.setSidebarFilter(
            SidebarFilter::tag(Tag(work.id, QStringLiteral("praca"), QStringLiteral("praca"))));
        QCOMPARE(state.sidebarFilter().tagValue()->name, QStringLiteral("praca"));
    }

    void selectedNoteDrivesTheIdentifier()
    {
        AppState state;
        const Note note = sampleNote();
        QUuid seenID;
        // The lambda records the identifier at the moment the note signal fires, which proves the
        // identifier is updated before selectedNoteChanged is emitted.
        connect(&state, &AppState::selectedNoteChanged, this,
                [&] { seenID = state.selectedNoteID(); });
        state.setSelectedNote(note);
        QCOMPARE(state.selectedNoteID(), note.id);
        // Observers of the note already read the matching identifier.
        QCOMPARE(seenID, note.id);

        const QUuid elsewhere = QUuid::createUuid();
        // Setting the identifier alone leaves the selected note untouched, so the two can diverge
        // until a note is assigned again.
        state.setSelectedNoteID(elsewhere);
        QCOMPARE(state.selectedNote()->id, note.id);

        // Assigning the same note again puts the identifier back in step.
        state.setSelectedNote(note);
        QCOMPARE(state.selectedNoteID(), note.id);

        // Clearing the note also clears the identifier to a null QUuid.
        state.setSelectedNote(std::nullopt);
        QVERIFY(state.selectedNoteID().isNull());
    }
};

// Generates a main() without a GUI application; the moc include below is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(AppStateTest)
#include "tst_appstate.moc"
