/*
 * Tests how a note row and its context menu look: the row's title, status icon, colour, tooltip,
 * body, meta text and point sizes, the relative date and the locale it uses, and the menu's
 * entries for pinned, archived, trashed, imported and tracked notes. Data-driven slots set the
 * interface language through a settings object made inside the test. The other slots call
 * AppLanguage::setCurrent and set it back to Polish before they return, so later tests start from
 * the same language. Menus are compared as text lines built by describe().
 */
#include "Base/AppLanguage.h"
#include "Library/NoteContextMenu.h"
#include "Library/NoteRowPresentation.h"
#include "Library/RelativeDate.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

namespace {

// A fixed reference time in UTC, so every relative date and modification time in the expectations
// is computed from the same instant.
const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

using Icon = NoteRowPresentation::Icon;
using Colour = NoteRowPresentation::Colour;
using Action = NoteMenuItem::Action;

// The menu as lines: "label" for an action ("-label" when disabled, "!" in
// front of a destructive one), "---" for a separator, "label>" then the
// entries indented for a submenu.
QStringList describe(const QList<NoteMenuItem> &items, const QString &indent = QString())
{
    // Nesting adds two spaces per level. A folder under "Add to Folder" under "Folders" reads "
    // A", four spaces.
    QStringList lines;
    for (const NoteMenuItem &item : items) {
        switch (item.kind) {
        case NoteMenuItem::Kind::separator:
            lines.append(indent + QStringLiteral("---"));
            break;
        case NoteMenuItem::Kind::submenu:
            lines.append(indent + item.label + QLatin1Char('>'));
            lines += describe(item.children, indent + QStringLiteral("  "));
            break;
        case NoteMenuItem::Kind::action:
            // "!" goes before "-", so a destructive action that is disabled would read "!-label".
            lines.append(indent + (item.destructive ? QStringLiteral("!") : QString()) +
                         (item.enabled ? QString() : QStringLiteral("-")) + item.label);
            break;
        }
    }
    return lines;
}

// Each call makes a new random id, so two folders with the same name still differ. Menu entries
// are matched to folders by id.
Folder folder(const QString &name)
{
    Folder result;
    result.id = QUuid::createUuid();
    result.name = name;
    return result;
}

} // namespace

class NotePresentationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void row_data()
    {
        // Icon and colour are int columns, so the enums are cast to int both here and in the
        // comparisons.
        QTest::addColumn<QString>("language");
        QTest::addColumn<NoteRow>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("pathAtHead");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("tags");

        NoteRow plain;
        plain.preview = QStringLiteral("Treść");
        plain.modifiedAt = now;
        QTest::newRow("empty title, Polish")
            << "pl" << plain << "Bez tytułu" << int(Icon::localOnly) << int(Colour::secondary)
            << "Tylko lokalnie"
            << "Treść" << false << ""
            << "";
        QTest::newRow("empty title, English") << "en" << plain << "Untitled" << int(Icon::localOnly)
                                              << int(Colour::secondary) << "Local Only"
                                              << "Treść" << false << ""
                                              << "";
        // A title made only of spaces is kept as it is, not replaced by the untitled text. One
        // word takes the singular Polish form, "1 słowo".
        NoteRow spaces = plain;
        spaces.title = QStringLiteral("   ");
        spaces.wordCount = 1;
        QTest::newRow("title of spaces kept, one word")
            << "pl" << spaces << "   " << int(Icon::localOnly) << int(Colour::secondary)
            << "Tylko lokalnie"
            << "Treść" << false << "1 słowo"
            << "";
        // A source path without a bookmark still shows the preview as its body, with no head
        // elision. Its icon and colour follow the conflict status.
        NoteRow pathOnly = plain;
        pathOnly.title = QStringLiteral("Import");
        pathOnly.sourceFilePath = QStringLiteral("/home/u/notes/a.md");
        pathOnly.syncStatus = SyncStatus::conflict;
        // 22 words gives "22 słowa". Compare 25 below, which gives "25 słów". The Polish plural
        // form depends on the number.
        pathOnly.wordCount = 22;
        pathOnly.tagCount = 3;
        QTest::newRow("path without bookmark is a stored note")
            << "pl" << pathOnly << "Import" << int(Icon::conflict) << int(Colour::orange)
            << "Konflikt"
            << "Treść" << false << "22 słowa"
            << "3";
        // The bookmark makes the row a tracked file. The body becomes the path, elided at its
        // head, and the status shows the local file rather than the sync state.
        NoteRow tracked = pathOnly;
        tracked.hasBookmark = true;
        tracked.syncStatus = SyncStatus::synced;
        QTest::newRow("tracked file shows its path")
            << "en" << tracked << "Import" << int(Icon::localFile) << int(Colour::blue)
            << "Local File"
            << "/home/u/notes/a.md" << true << "22 words"
            << "3";
        NoteRow synced = plain;
        synced.syncStatus = SyncStatus::synced;
        synced.wordCount = 25;
        QTest::newRow("synced, 25 words") << "pl" << synced << "Bez tytułu" << int(Icon::synced)
                                          << int(Colour::green) << "Zsynchronizowana"
                                          << "Treść" << false << "25 słów"
                                          << "";
    }
    void row()
    {
        QFETCH(QString, language);
        QFETCH(NoteRow, row);
        // The language is set on the settings object created here, for this row of data only.
        TemporarySettings settings;
        settings.settings().setAppLanguage(language);
        const NoteRowPresentation p =
            NoteRowPresentation::make(row, now, 1.0, QStringLiteral("en_US"));
        QTEST(p.title, "title");
        QTEST(int(p.statusIcon), "icon");
        QTEST(int(p.statusColour), "colour");
        QTEST(p.statusTooltip, "tooltip");
        QTEST(p.body, "body");
        // pathAtHead is true only when the body elision is headOneLine.
        QTEST(p.bodyElision == NoteRowPresentation::BodyElision::headOneLine, "pathAtHead");
        QTEST(p.wordCount, "words");
        QTEST(p.tagCount, "tags");
        // No data row sets isPinned, so here the pin must stay hidden. The pinned case is covered
        // in sizesFollowTheInterfaceScale.
        QCOMPARE(p.showsPin, row.isPinned);
    }

    // A note whose typing the store refused says so in its meta line, in
    // the interface language.
    void aRowWhoseTextIsNotStoredSaysSo()
    {
        NoteRow row;
        row.wordCount = 3;
        // Without the fifth argument, notSaved stays empty even though the row has words.
        QCOMPARE(NoteRowPresentation::make(row, now, 1.0).notSaved, QString());
        AppLanguage::setCurrent(AppLanguage::Polish);
        // Passing true as the fifth argument fills notSaved. The empty locale argument leaves the
        // wording to the current interface language.
        const NoteRowPresentation polish = NoteRowPresentation::make(row, now, 1.0, {}, true);
        QCOMPARE(polish.notSaved, QStringLiteral("Nie zapisano"));
        QCOMPARE(polish.wordCount, QStringLiteral("3 słowa"));
        AppLanguage::setCurrent(AppLanguage::English);
        QCOMPARE(NoteRowPresentation::make(row, now, 1.0, {}, true).notSaved,
                 QStringLiteral("Not saved"));
        // Restores Polish, the language the other slots leave in place.
        AppLanguage::setCurrent(AppLanguage::Polish);
    }

    void sizesFollowTheInterfaceScale()
    {
        NoteRow pinned;
        pinned.isPinned = true;
        const NoteRowPresentation large = NoteRowPresentation::make(pinned, now, 1.2);
        QVERIFY(large.showsPin);
        // The sizes scale from bases of 13, 11 and 10 points: at 1.2 they become 15.6, 13.2 and
        // 12.0. QCOMPARE on doubles is fuzzy, so rounding in the product does not fail it.
        QCOMPARE(large.titlePointSize, 15.6);
        QCOMPARE(large.bodyPointSize, 13.2);
        QCOMPARE(large.metaPointSize, 12.0);
        QCOMPARE(NoteRowPresentation::make(pinned, now, 0.85).titlePointSize, 13 * 0.85);
    }

    void relativeDateUsesTheLargestUnit_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("minutes") << qint64(5 * 60) << "en_US"
                                 << "5 min. ago";
        // Three hours and 59 seconds still reads "3 hr.", because only the largest whole unit is
        // shown.
        QTest::newRow("hours") << qint64(3 * 3600 + 59) << "en_US"
                               << "3 hr. ago";
        QTest::newRow("days, Polish") << qint64(2 * 86400) << "pl_PL"
                                      << "2 dni temu";
        // A negative value puts the date after now, so the wording turns to the future.
        QTest::newRow("future") << qint64(-3 * 86400) << "en_US"
                                << "in 3 days";
    }
    void relativeDateUsesTheLargestUnit()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, locale);
        // Subtracting secondsAgo makes a positive value lie in the past relative to now.
        QTEST(RelativeDate::text(now.addSecs(-secondsAgo), now, locale), "expected");
    }

    // The row's date speaks the interface language whatever the system's
    // locale; a system locale of that language keeps its regional forms.
    void relativeDateSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("locale");
        // When the system locale's language differs from the interface language, the bare language
        // code is used. When it matches, the system's region is kept, as pl_PL and en_GB show.
        QTest::newRow("Polish under an English system") << "pl"
                                                        << "en_US"
                                                        << "pl";
        // en_US_POSIX counts as a different language, so the result is still plain "pl".
        QTest::newRow("Polish under the C locale") << "pl"
                                                   << "en_US_POSIX"
                                                   << "pl";
        QTest::newRow("Polish under a Polish system") << "pl"
                                                      << "pl_PL"
                                                      << "pl_PL";
        QTest::newRow("English under a Polish system") << "en"
                                                       << "pl_PL"
                                                       << "en";
        QTest::newRow("English keeps a British system") << "en"
                                                        << "en_GB"
                                                        << "en_GB";
    }
    void relativeDateSpeaksTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, system);
        // The dereference relies on fromRawValue knowing the raw value. The data only uses "pl"
        // and "en".
        AppLanguage::setCurrent(*AppLanguage::fromRawValue(language));
        QTEST(RelativeDate::interfaceLocale(system), "locale");
        AppLanguage::setCurrent(AppLanguage::Polish);
    }

    void rowDateFollowsTheInterfaceLanguage()
    {
        NoteRow row;
        row.modifiedAt = now.addSecs(-5 * 60);
        AppLanguage::setCurrent(AppLanguage::Polish);
        // With no locale argument, the row's date follows the current interface language, as the
        // two wordings show.
        QCOMPARE(NoteRowPresentation::make(row, now, 1.0).date, QStringLiteral("5 min temu"));
        AppLanguage::setCurrent(AppLanguage::English);
        QCOMPARE(NoteRowPresentation::make(row, now, 1.0).date, QStringLiteral("5 min. ago"));
        AppLanguage::setCurrent(AppLanguage::Polish);
    }

    void menu_data()
    {
        // Expected order: pin, archive, an optional "Show in File Manager", a separator, the
        // Folders submenu, a separator, then the trash entries. Without folderIDs, Folders holds
        // only "Add to Folder".
        QTest::addColumn<QString>("language");
        QTest::addColumn<Note>("note");
        QTest::addColumn<QStringList>("expected");

        Note plain;
        QTest::newRow("plain note, Polish")
            << "pl" << plain
            << QStringList{
                   "Przypnij", "Archiwizuj", "---", "Foldery>",          "  Dodaj do folderu>",
                   "    A",    "    B",      "---", "!Przenieś do kosza"};

        Note pinnedArchived;
        pinnedArchived.isPinned = true;
        pinnedArchived.isArchived = true;
        QTest::newRow("pinned in the archive")
            << "en" << pinnedArchived
            << QStringList{"Unpin", "Unarchive", "---", "Folders>",      "  Add to Folder>",
                           "    A", "    B",     "---", "!Move to Trash"};

        Note trashed;
        trashed.isTrashed = true;
        // A trashed note gets "Restore" and a destructive "Delete Permanently" in place of "Move
        // to Trash".
        QTest::newRow("in the trash")
            << "en" << trashed
            << QStringList{"Pin",   "Archive", "---", "Folders>", "  Add to Folder>",
                           "    A", "    B",   "---", "Restore",  "!Delete Permanently"};

        // A source path alone already adds "Show in File Manager", while the trash entries stay
        // those of a stored note.
        Note imported;
        imported.sourceFilePath = QStringLiteral("/a.md");
        imported.isTrashed = true;
        QTest::newRow("path without bookmark, trashed")
            << "en" << imported << QStringList{"Pin",
                                               "Archive",
                                               "Show in File Manager",
                                               "---",
                                               "Folders>",
                                               "  Add to Folder>",
                                               "    A",
                                               "    B",
                                               "---",
                                               "Restore",
                                               "!Delete Permanently"};

        // With bookmark data, "Stop Tracking" takes the place of every trash entry, even though
        // the note is in the trash.
        Note tracked = imported;
        tracked.bookmarkData = QByteArray("b");
        QTest::newRow("tracked file, even in the trash")
            << "en" << tracked << QStringList{"Pin",           "Archive",  "Show in File Manager",
                                              "---",           "Folders>", "  Add to Folder>",
                                              "    A",         "    B",    "---",
                                              "!Stop Tracking"};
    }
    void menu()
    {
        QFETCH(QString, language);
        QFETCH(Note, note);
        TemporarySettings settings;
        settings.settings().setAppLanguage(language);
        // Folders are passed as A then B, and they appear in that order in the submenu.
        QTEST(describe(NoteContextMenu::build(note, {folder("A"), folder("B")})), "expected");
    }

    void menuFolders()
    {
        TemporarySettings settings;
        settings.settings().setAppLanguage(QStringLiteral("en"));
        const Folder a = folder("A");
        const Folder b = folder("B");
        Note note;
        note.folderIDs = {a.id};
        // mid(3, 7) skips pin, archive and the separator. A is disabled under "Add to Folder"
        // because the note is already in it, and "Remove from Folder" lists only A.
        QCOMPARE(describe(NoteContextMenu::build(note, {a, b})).mid(3, 7),
                 (QStringList{"Folders>", "  Add to Folder>", "    -A", "    B",
                              "  Remove from Folder>", "    A", "  Remove from All Folders"}));
        // Folders that no longer exist: an empty remove menu, still the
        // button that takes the note out of all.
        note.folderIDs = {QUuid::createUuid()};
        // With an unknown folder id and no folders given, both submenus are empty. "Remove from
        // Folder" and "Remove from All Folders" still appear because folderIDs is not empty.
        QCOMPARE(describe(NoteContextMenu::build(note, {})).mid(3, 4),
                 (QStringList{"Folders>", "  Add to Folder>", "  Remove from Folder>",
                              "  Remove from All Folders"}));
        // Every folder entry names its folder.
        const QList<NoteMenuItem> items = NoteContextMenu::build(note, {a, b});
        // items[3] is the Folders submenu and children[0] is its "Add to Folder". Index 1 inside
        // that is B's entry.
        const NoteMenuItem &add = items[3].children[0];
        QCOMPARE(add.children[1].folderID, b.id);
        QCOMPARE(add.children[1].action, Action::addToFolder);
    }
};

// Runs the test with a core application only, with no GUI.
QTEST_GUILESS_MAIN(NotePresentationTest)
#include "tst_notepresentation.moc"
