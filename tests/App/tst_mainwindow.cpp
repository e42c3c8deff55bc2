// qf-test-labels: gui
#include "App/AppCommands.h"
#include "App/GuideSection.h"
#include "App/Views/AboutDialog.h"
#include "App/Views/ContentView.h"
#include "App/Views/MainMenus.h"
#include "App/Views/MainWindow.h"
#include "App/Views/SettingsView.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Base/Settings.h"
#include "Base/Views/WindowFitter.h"
#include "Platform/Views/AppearancePalette.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "Support/InMemorySecretStore.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include "MainWindowGround.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A main window over its own state, hub, commands and themes.
struct Fixture : MainWindowGround
{
    // Every URL the commands were asked to open, in order. The opener set in the constructor
    // records here instead of launching anything, so aboutPanelAndWebsite can compare the exact
    // list.
    QList<QUrl> opened;
    // Made last in the constructor, after the addresses and URL opener are in place, so the window
    // sees them from the start. As a member of the derived struct it is destroyed before the
    // MainWindowGround members it was given.
    std::unique_ptr<MainWindow> window;

    // The maker's site and support address are configured unless told not.
    explicit Fixture(bool withAddresses = true)
    {
        // The addresses must be stored before the window is built; Fixture(false) leaves them
        // unset so the Help items show their disabled state.
        if (withAddresses) {
            temporarySettings.settings().setValue(Settings::websiteAddressKey,
                                                  u"https://qel.example"_qs);
            temporarySettings.settings().setValue(Settings::supportEmailKey,
                                                  u"support@qel.example"_qs);
        }
        // Replacing the opener keeps "website" inside the test: the URL is appended and true
        // reports that opening succeeded.
        commands.setURLOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // No parent: the fixture alone owns the window, through the unique_ptr.
        window =
            std::make_unique<MainWindow>(state, notifications, commands, themeManager, nullptr);
    }

    // Looks a menu item up by its object name. A missing name stops the whole run through qFatal
    // instead of returning null, so a renamed item fails at once rather than crashing later on a
    // null pointer.
    QAction *action(const char *name) const
    {
        QAction *found = window->menus()->action(QString::fromLatin1(name));
        if (!found)
            qFatal("no menu item %s", name);
        return found;
    }
};

// A note with a fresh random id. The tests select it to enable the selection-dependent items;
// selectionItemsFollowTheSelection shows that a null id counts as no selection.
Note someNote()
{
    Note note;
    note.id = QUuid::createUuid();
    return note;
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test function, so settings and files written by the fixtures go to
    // isolated standard paths.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // Checks the default title and 1200×800 size, the minimum size clipped to the available screen
    // room, and the three-column splitter with its column minimums.
    void sizesAndColumns()
    {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("qel Folian"));
        QCOMPARE(f.window->size(), QSize(1200, 800));
        // Never more than the screen holds (the test screen is narrower).
        QCOMPARE(f.window->minimumSize(),
                 QSize(900, 600).boundedTo(WindowFitter::room(f.window.get())));

        // Three splitter children: sidebar, note list and the third, content column.
        QSplitter *splitter = f.window->contentView()->splitter();
        // Non-collapsible children cannot be dragged below their minimum width to zero.
        QVERIFY(!splitter->childrenCollapsible());
        QCOMPARE(splitter->count(), 3);
        QCOMPARE(f.window->contentView()->sidebarColumn()->minimumWidth(), 200);
        QCOMPARE(f.window->contentView()->noteListColumn()->minimumWidth(), 220);

        // Squeezed to the minimum, the side columns keep their minimum widths.
        f.window->resize(900, 600);
        // QTRY because the window system may apply the resize asynchronously.
        QTRY_COMPARE(f.window->width(), 900);
        // At 900 wide the two side minimums take 420, which still leaves room for the third
        // column, so all three must keep a positive width.
        const QList<int> sizes = splitter->sizes();
        QVERIFY(sizes[0] >= 200);
        QVERIFY(sizes[1] >= 220);
        QVERIFY(sizes[2] > 0);
    }

    // The note-list column is a plain label for now; its text follows the interface language.
    void placeholdersSayWhatWillBeThere()
    {
        Fixture f;
        // qobject_cast yields null when the column is not a QLabel, which the next check catches
        // before text() is used.
        auto *label = qobject_cast<QLabel *>(f.window->contentView()->noteListColumn());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Tu pojawi się lista notatek."));
        // Changing the stored language retranslates the open window; QTRY allows the update to
        // arrive later.
        f.temporarySettings.settings().setAppLanguage(QStringLiteral("en"));
        QTRY_COMPARE(label->text(), QStringLiteral("The notes list goes here."));
    }

    // The theme changes the application-wide palette and style, so the test ends on the light
    // theme for the tests that follow.
    void themeAppearanceSetsThePalette()
    {
        Fixture f;
        QVERIFY(!AppearancePalette::isDark(QApplication::palette()));
        f.themeManager.setCurrentTheme(Theme::dark());
        QVERIFY(AppearancePalette::isDark(QApplication::palette()));
        // Fusion underneath, with the application's own corrections on top.
        const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        // A proxy style without a base style would fail here instead of crashing on the name
        // lookup.
        QVERIFY(proxy && proxy->baseStyle());
        QCOMPARE(proxy->baseStyle()->name().toLower(), QStringLiteral("fusion"));
        f.themeManager.setCurrentTheme(Theme::light());
        QVERIFY(!AppearancePalette::isDark(QApplication::palette()));
    }

    // Items that act on a note must be disabled with nothing selected and enabled once a note is
    // selected; the second list stays enabled throughout.
    void selectionItemsFollowTheSelection()
    {
        Fixture f;
        const QStringList needSelection{
            u"formatBold"_qs, u"formatItalic"_qs,    u"formatStrikethrough"_qs,
            u"formatLink"_qs, u"formatCodeBlock"_qs, u"heading1"_qs,
            u"heading2"_qs,   u"heading3"_qs,        u"heading4"_qs,
            u"heading5"_qs,   u"heading6"_qs,        u"formatTaskList"_qs,
            u"readerMode"_qs, u"sendAsEmail"_qs,     u"export"_qs};
        const QStringList always{u"newNote"_qs,       u"open"_qs,           u"importMarkdown"_qs,
                                 u"quit"_qs,          u"findInAllNotes"_qs, u"toggleSplitView"_qs,
                                 u"togglePreview"_qs, u"aiAssistant"_qs,    u"reportProblem"_qs,
                                 u"about"_qs,         u"website"_qs};
        // Reads the enabled state afresh on every call, so each check sees the state after the
        // latest change.
        auto enabled = [&](const QString &name) {
            return f.window->menus()->action(name)->isEnabled();
        };
        for (const QString &name : needSelection)
            QVERIFY2(!enabled(name), qPrintable(name));
        for (const QString &name : always)
            QVERIFY2(enabled(name), qPrintable(name));

        // Selecting a note enables every item in needSelection at once.
        f.state.setSelectedNote(someNote());
        for (const QString &name : needSelection)
            QVERIFY2(enabled(name), qPrintable(name));
        // While the mail program is being opened, sending waits.
        f.state.setComposingEmail(true);
        // Only sending depends on the composing flag; reader mode, also in needSelection, stays
        // enabled.
        QVERIFY(!enabled(u"sendAsEmail"_qs));
        QVERIFY(enabled(u"readerMode"_qs));
        f.state.setComposingEmail(false);
        QVERIFY(enabled(u"sendAsEmail"_qs));
        // Clearing the selection by a null id disables the formatting items again.
        f.state.setSelectedNoteID(QUuid());
        QVERIFY(!enabled(u"formatBold"_qs));
    }

    // Each row pairs a menu item's object name with its expected key; the last row, an empty
    // sequence, means strikethrough has no shortcut at all.
    void shortcuts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("task list") << u"formatTaskList"_qs << QKeySequence(u"Ctrl+L"_qs);
        QTest::newRow("split view") << u"toggleSplitView"_qs << QKeySequence(u"Ctrl+Shift+L"_qs);
        QTest::newRow("link") << u"formatLink"_qs << QKeySequence(u"Ctrl+K"_qs);
        QTest::newRow("code block") << u"formatCodeBlock"_qs << QKeySequence(u"Ctrl+Shift+K"_qs);
        QTest::newRow("open") << u"open"_qs << QKeySequence(u"Ctrl+O"_qs);
        QTest::newRow("import") << u"importMarkdown"_qs << QKeySequence(u"Ctrl+Shift+O"_qs);
        QTest::newRow("heading 3") << u"heading3"_qs << QKeySequence(u"Ctrl+Alt+3"_qs);
        QTest::newRow("guide") << u"markdownGuide"_qs << QKeySequence(u"Ctrl+/"_qs);
        QTest::newRow("settings") << u"settings"_qs << QKeySequence(u"Ctrl+,"_qs);
        QTest::newRow("quit") << u"quit"_qs << QKeySequence(u"Ctrl+Q"_qs);
        QTest::newRow("strikethrough") << u"formatStrikethrough"_qs << QKeySequence();
    }
    // Besides its own row, every row reruns the check that no two bound items share a key.
    void shortcuts()
    {
        QFETCH(QString, item);
        QFETCH(QKeySequence, keys);
        Fixture f;
        QCOMPARE(f.window->menus()->action(item)->shortcut(), keys);
        // No two items share a key: a shared key would fire neither.
        QSet<QKeySequence> seen;
        // Items without a shortcut are skipped; their empty sequences would otherwise all look
        // like duplicates of each other.
        for (QAction *action : f.window->menus()->actions()) {
            if (action->shortcut().isEmpty())
                continue;
            QVERIFY2(!seen.contains(action->shortcut()), qPrintable(action->objectName()));
            seen.insert(action->shortcut());
        }
    }

    // A heading key reaches the hub as one formatHeading signal carrying the level, not as another
    // formatting notification.
    void headingKeyPostsItsLevel()
    {
        Fixture f;
        f.state.setSelectedNote(someNote());
        f.window->show();
        // Window shortcuts only fire in an active window, so the key is sent after activation.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QSignalSpy headings(&f.notifications, &AppNotifications::formatHeading);
        QSignalSpy bold(&f.notifications, &AppNotifications::formatBold);
        // Ctrl+Alt+3 is the heading3 shortcut from the shortcuts table, so one emission with level
        // 3 is expected.
        QTest::keyClick(f.window.get(), Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(headings.count(), 1);
        // First emission, first argument: the heading level.
        QCOMPARE(headings.at(0).at(0).toInt(), 3);
        // Triggering the item directly posts through the same signal: the second emission carries
        // 6.
        f.action("heading6")->trigger();
        QCOMPARE(headings.at(1).at(0).toInt(), 6);
        // Neither path may post a bold notification as a side effect.
        QCOMPARE(bold.count(), 0);
    }

    // Each listed item, once triggered, posts exactly its own hub notification, in trigger order.
    void itemsPostTheirNotifications()
    {
        Fixture f;
        f.state.setSelectedNote(someNote());
        QStringList posted;
        // Makes a slot that appends the name; posted is captured by reference and the name pointer
        // by value, which is fine because it points at a string literal.
        auto record = [&](const char *name) {
            return [&posted, name] { posted << QString::fromLatin1(name); };
        };
        AppNotifications *hub = &f.notifications;
        // The test object as context ties each connection to its lifetime.
        connect(hub, &AppNotifications::createNewNote, this, record("createNewNote"));
        connect(hub, &AppNotifications::openMarkdownPreview, this, record("openMarkdownPreview"));
        connect(hub, &AppNotifications::importMarkdown, this, record("importMarkdown"));
        connect(hub, &AppNotifications::formatBold, this, record("formatBold"));
        connect(hub, &AppNotifications::formatItalic, this, record("formatItalic"));
        connect(hub, &AppNotifications::formatStrikethrough, this, record("formatStrikethrough"));
        connect(hub, &AppNotifications::formatLink, this, record("formatLink"));
        connect(hub, &AppNotifications::formatCodeBlock, this, record("formatCodeBlock"));
        connect(hub, &AppNotifications::formatTaskList, this, record("formatTaskList"));
        connect(hub, &AppNotifications::openReaderMode, this, record("openReaderMode"));
        connect(hub, &AppNotifications::sendAsEmail, this, record("sendAsEmail"));
        // Item names and notification names differ: "newNote" posts createNewNote, "open" posts
        // openMarkdownPreview, "readerMode" posts openReaderMode.
        for (const char *item : {"newNote", "open", "importMarkdown", "formatBold", "formatItalic",
                                 "formatStrikethrough", "formatLink", "formatCodeBlock",
                                 "formatTaskList", "readerMode", "sendAsEmail"})
            f.action(item)->trigger();
        // List equality checks order and count together: a missing, extra or repeated post fails.
        QCOMPARE(posted,
                 (QStringList{u"createNewNote"_qs, u"openMarkdownPreview"_qs, u"importMarkdown"_qs,
                              u"formatBold"_qs, u"formatItalic"_qs, u"formatStrikethrough"_qs,
                              u"formatLink"_qs, u"formatCodeBlock"_qs, u"formatTaskList"_qs,
                              u"openReaderMode"_qs, u"sendAsEmail"_qs}));
    }

    // toggleSplitView turns split into editor and anything else into split; togglePreview turns
    // preview into editor and anything else into preview.
    void editorModeToggles_data()
    {
        QTest::addColumn<EditorMode>("before");
        QTest::addColumn<EditorMode>("afterSplit");
        QTest::addColumn<EditorMode>("afterPreview");
        QTest::newRow("editor") << EditorMode::editor << EditorMode::split << EditorMode::preview;
        QTest::newRow("preview") << EditorMode::preview << EditorMode::split << EditorMode::editor;
        QTest::newRow("split") << EditorMode::split << EditorMode::editor << EditorMode::preview;
    }
    // The mode is reset to the row's starting value between the two toggles, so each result is
    // measured from the same start.
    void editorModeToggles()
    {
        QFETCH(EditorMode, before);
        QFETCH(EditorMode, afterSplit);
        QFETCH(EditorMode, afterPreview);
        Fixture f;
        f.state.setEditorMode(before);
        f.action("toggleSplitView")->trigger();
        QCOMPARE(f.state.editorMode(), afterSplit);
        f.state.setEditorMode(before);
        f.action("togglePreview")->trigger();
        QCOMPARE(f.state.editorMode(), afterPreview);
    }

    // Search and export are set, not toggled: a second trigger leaves them on and emits no further
    // change signal, so each spy counts one. The assistant item toggles instead.
    void flagsAndAssistant()
    {
        Fixture f;
        f.state.setSelectedNote(someNote());
        QSignalSpy search(&f.state, &AppState::isSearchActiveChanged);
        QSignalSpy exportSheet(&f.state, &AppState::isExportSheetPresentedChanged);
        f.action("findInAllNotes")->trigger();
        f.action("findInAllNotes")->trigger();
        f.action("export")->trigger();
        f.action("export")->trigger();
        QCOMPARE(search.count(), 1);
        QCOMPARE(exportSheet.count(), 1);
        QVERIFY(f.state.isSearchActive() && f.state.isExportSheetPresented());

        // Unlike the two flags above, each trigger flips the assistant's visibility.
        f.action("aiAssistant")->trigger();
        QVERIFY(f.state.isAIAssistantVisible());
        f.action("aiAssistant")->trigger();
        QVERIFY(!f.state.isAIAssistantVisible());
    }

    // Undo, cut, copy, paste and select all reach the focused text field.
    void editItemsActOnTheFocusedField()
    {
        // Parented to the window, so the fixture frees it with the window.
        Fixture f;
        auto *field = new QLineEdit(f.window.get());
        f.window->show();
        // The field can only hold focus in an active window, hence the activation and the QTRY
        // wait.
        f.window->activateWindow();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->insert(QStringLiteral("abc"));
        // The edit items act on whichever widget has focus; here all three letters become
        // selected.
        f.action("selectAll")->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("abc"));
        // Cutting the whole selection empties the field and puts "abc" on the clipboard.
        f.action("cut")->trigger();
        QCOMPARE(field->text(), QString());
        // Two pastes of "abc" give "abcabc".
        f.action("paste")->trigger();
        f.action("paste")->trigger();
        QCOMPARE(field->text(), QStringLiteral("abcabc"));
        // Undo reverts only the last paste, leaving "abc"; redo restores it.
        f.action("undo")->trigger();
        QCOMPARE(field->text(), QStringLiteral("abc"));
        f.action("redo")->trigger();
        QCOMPARE(field->text(), QStringLiteral("abcabc"));
        // Undo keeps the platform's standard Ctrl+Z binding.
        QCOMPARE(f.action("undo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    }

    // With no language stored the titles are Polish; "en" gives English. Some titles end in the
    // single ellipsis character, others in three dots, and the website title includes the
    // configured host.
    void titlesInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("none stored") << QString()
                                     << QStringList{u"Nowa notatka"_qs,
                                                    u"Otwórz..."_qs,
                                                    u"Nagłówek 3"_qs,
                                                    u"Zgłoś problem\u2026"_qs,
                                                    u"O qel Folian"_qs,
                                                    u"Strona qel.example"_qs,
                                                    u"Sprawdź aktualizacje..."_qs,
                                                    u"Format"_qs};
        QTest::newRow("en") << u"en"_qs
                            << QStringList{u"New Note"_qs,
                                           u"Open..."_qs,
                                           u"Heading 3"_qs,
                                           u"Report a Problem\u2026"_qs,
                                           u"About qel Folian"_qs,
                                           u"qel.example Website"_qs,
                                           u"Check for Updates..."_qs,
                                           u"Format"_qs};
    }
    // The Fixture starts in its default language; a row with a language switches it on the open
    // window.
    void titlesInBothLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, titles);
        Fixture f;
        // The language may change while the window is open.
        if (!language.isEmpty())
            f.temporarySettings.settings().setAppLanguage(language);
        // Re-reads the texts on each call so QTRY_COMPARE can poll until the retranslation lands.
        const auto shown = [&f] {
            QStringList texts;
            for (const char *item : {"newNote", "open", "heading3", "reportProblem", "about",
                                     "website", "checkForUpdates"})
                texts << f.action(item)->text();
            // The fourth menu's title is "Format" in both languages.
            texts << f.window->menus()->menus().at(3)->title();
            return texts;
        };
        QTRY_COMPARE(shown(), titles);
    }

    // Without a factory the guide and settings items are disabled and a trigger makes nothing;
    // with a factory, one guide window is made and reused until it is destroyed.
    void windowsOpenOnceEach()
    {
        Fixture f;
        QVERIFY(!f.action("settings")->isEnabled());
        QVERIFY(!f.action("markdownGuide")->isEnabled());
        f.action("markdownGuide")->trigger();
        QVERIFY(!f.window->markdownGuideWindow());

        // Counts how often the window asks the factory for a new guide.
        int made = 0;
        f.window->setMarkdownGuideWindowFactory([&made] {
            ++made;
            return new QWidget;
        });
        // Installing the factory is enough to enable the item.
        QVERIFY(f.action("markdownGuide")->isEnabled());
        f.action("markdownGuide")->trigger();
        f.action("markdownGuide")->trigger();
        // The second trigger reuses the first window instead of asking the factory again.
        QCOMPARE(made, 1);
        QVERIFY(f.window->markdownGuideWindow()->isVisible());

        // Closed, the guide is kept for the next request.
        const QPointer<QWidget> guide = f.window->markdownGuideWindow();
        // Closing and then flushing deferred deletions shows the guide is not queued for deletion
        // on close: the QPointer is still set.
        guide->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guide && !guide->isVisible());
        f.action("markdownGuide")->trigger();
        QCOMPARE(made, 1);
        QVERIFY(guide->isVisible());

        // Once the window is gone, the next request makes a new one.
        delete f.window->markdownGuideWindow();
        f.action("markdownGuide")->trigger();
        QCOMPARE(made, 2);
    }

    // Made ahead while the user is idle, the guide waits hidden, drawn once
    // off the screen, and the menu's request shows that very window.
    void theGuideMadeAheadIsTheOneOpened()
    {
        // prepareMarkdownGuide builds the guide ahead of time, hidden but already laid out, and a
        // later menu request shows that same widget.
        Fixture f;
        int made = 0;
        f.window->setMarkdownGuideWindowFactory([&made] {
            ++made;
            return new QWidget;
        });
        // A second prepare with a guide already made does not call the factory.
        f.window->prepareMarkdownGuide();
        f.window->prepareMarkdownGuide();
        QCOMPARE(made, 1);
        const QPointer<QWidget> guide = f.window->markdownGuideWindow();
        QVERIFY(guide);
        QVERIFY(!guide->isVisible());
        // The prepared guide must not be left marked WA_DontShowOnScreen, or showing it later
        // would keep it off the screen.
        QVERIFY(!guide->testAttribute(Qt::WA_DontShowOnScreen));
        // No pending resize event: its first layout pass has already run.
        QVERIFY(!guide->testAttribute(Qt::WA_PendingResizeEvent));

        f.action("markdownGuide")->trigger();
        QCOMPARE(made, 1);
        // The menu request returns the prepared widget itself, not a new one.
        QCOMPARE(f.window->markdownGuideWindow(), guide.data());
        QVERIFY(guide->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(guide));
    }

    // The assistant's "Open Settings" opens the settings where its key is
    // entered, also when the window is already open on another tab; the
    // menu's item keeps the tab the user left it on.
    void assistantSettingsOpenOnTheAssistantsTab()
    {
        // A real SettingsView stands in for the factory product so the tab logic is exercised.
        Fixture f;
        // Secrets are held in memory, so the keychain service touches no system store.
        InMemorySecretStore secrets;
        KeychainService keychain(secrets);
        f.window->setSettingsWindowFactory([&] {
            return new SettingsView(f.temporarySettings.settings(), f.themeManager, keychain,
                                    f.window.get());
        });
        // Returns the index of the visible settings pane and that tab's title.
        const auto shownTitle = [&f] {
            auto *settings = qobject_cast<SettingsView *>(f.window->settingsWindow());
            auto *panes = settings->findChild<QStackedWidget *>();
            return std::make_pair(panes->currentIndex(), settings->tabTitle(panes->currentIndex()));
        };
        f.window->openAssistantSettings();
        QCOMPARE(shownTitle(),
                 std::make_pair(int(SettingsView::assistantTab), QStringLiteral("Asystent AI")));
        // Moving to another tab checks that a second assistant request switches back rather than
        // keeping the user's tab.
        qobject_cast<SettingsView *>(f.window->settingsWindow())
            ->setCurrentTab(SettingsView::generalTab);
        f.window->openAssistantSettings();
        QCOMPARE(shownTitle().first, int(SettingsView::assistantTab));
        // The click chooses the tab that the plain menu item is then expected to leave in place,
        // editorTab.
        f.window->settingsWindow()->findChild<QAbstractButton *>(u"settingsTab1"_qs)->click();
        // The Settings menu item does not force a tab; it shows whichever one was last selected.
        f.action("settings")->trigger();
        QCOMPARE(shownTitle().first, int(SettingsView::editorTab));
    }

    // Over a long session the settings window is opened and closed many
    // times: a closed one must not stay alive, hidden, with its panes. (The
    // guide is one window, kept for the next opening: windowsOpenOnceEach.)
    void closedSettingsWindowIsFreed()
    {
        // The factory records how often it is called and keeps a guarded pointer that goes null
        // once the window it made is destroyed.
        Fixture f;
        int made = 0;
        QPointer<QWidget> last;
        f.window->setSettingsWindowFactory([&made, &last] {
            ++made;
            last = new QWidget;
            return last.data();
        });

        f.action("settings")->trigger();
        QVERIFY(f.window->settingsWindow());
        // close() returns true when the window accepted the close.
        QVERIFY(f.window->settingsWindow()->close());
        // QTRY because the closed window may be deleted later through the event loop; the accessor
        // must then return null.
        QTRY_VERIFY(last.isNull());
        QVERIFY(!f.window->settingsWindow());

        // A new request after the old window is gone asks the factory again.
        f.action("settings")->trigger();
        QCOMPARE(made, 2);
        QVERIFY(f.window->settingsWindow() && f.window->settingsWindow()->isVisible());
    }

    // The export sheet exists exactly while isExportSheetPresented is set, and is built for the
    // selected note.
    void exportSheetFollowsTheFlag()
    {
        Fixture f;
        QList<Note> asked;
        // Records which note the window asks for and returns a dialog parented to the given
        // widget.
        f.window->setExportSheetFactory([&asked](const Note &note, QWidget *parent) {
            asked << note;
            return new QDialog(parent);
        });
        // Nothing selected: nothing to export, the request ends.
        f.action("export")->trigger();
        QVERIFY(!f.state.isExportSheetPresented());
        QVERIFY(asked.isEmpty());

        const Note note = someNote();
        f.state.setSelectedNote(note);
        f.action("export")->trigger();
        QVERIFY(f.state.isExportSheetPresented());
        // The factory is called once, with the note that is selected.
        QCOMPARE(asked, QList<Note>{note});
        QPointer<QDialog> sheet = f.window->exportSheet();
        QVERIFY(sheet && sheet->isVisible());
        // Rejecting the sheet clears the flag at once; the dialog itself is freed later, hence
        // QTRY on the guarded pointer.
        sheet->reject();
        QVERIFY(!f.state.isExportSheetPresented());
        QTRY_VERIFY(sheet.isNull());
    }

    // The about credits come from the configured website address, at a fixed 12-pixel font that
    // the UI size setting does not change.
    void aboutPanelAndWebsite()
    {
        Fixture f;
        f.action("about")->trigger();
        AboutDialog *about = f.window->aboutDialog();
        QVERIFY(about && about->isVisible());
        QVERIFY(about->creditsLabel()->text().contains(QStringLiteral(">by qel.example<")));
        QCOMPARE(about->creditsLabel()->font().pixelSize(), 12);
        f.temporarySettings.settings().setUiSize(QStringLiteral("large"));
        // Switching the UI size to large leaves the credits at 12 pixels.
        QCOMPARE(about->creditsLabel()->font().pixelSize(), 12);

        // With the URL opener replaced, the website item records exactly one URL, the configured
        // address.
        f.action("website")->trigger();
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("https://qel.example"))});
    }

    void noConfiguredAddressesMeanDisabledItemsAndNoPlaceholder()
    {
        // No addresses configured: the items that need them are disabled, their texts carry no
        // host, and the about credits are hidden.
        Fixture f(false);
        QAction *website = f.action("website");
        QVERIFY(!website->isEnabled());
        // Without a configured host the website item's title is just the generic word.
        QCOMPARE(website->text(), u"Strona"_qs);
        QVERIFY(!f.action("reportProblem")->isEnabled());
        f.temporarySettings.settings().setAppLanguage(u"en"_qs);
        QTRY_COMPARE(website->text(), u"Website"_qs);
        // No menu text may contain the test domain, so no host text is shown when none is
        // configured.
        for (QAction *item : f.window->menus()->actions())
            QVERIFY2(!item->text().contains(u".example"_qs), qPrintable(item->text()));

        f.action("about")->trigger();
        QVERIFY(f.window->aboutDialog()->creditsLabel()->isHidden());
    }

    // A greyed Help item tells why in its tooltip, in the interface
    // language; an item that works needs no such word.
    void greyedHelpItemsSayWhy()
    {
        Fixture f(false);
        // The Help menu is the last top-level menu.
        auto *help = f.window->menus()->menus().last();
        // QMenu hides action tooltips by default; the Help menu must turn them on for the reasons
        // to be seen.
        QVERIFY(help->toolTipsVisible());
        // For each disabled Help item, its expected reason in Polish and in English.
        const struct
        {
            const char *item;
            QString polish;
            QString english;
        } reasons[] = {
            {"website", u"Nie skonfigurowano adresu strony internetowej."_qs,
             u"No website address is configured."_qs},
            {"reportProblem", u"Nie skonfigurowano adresu e-mail do zgłoszeń."_qs,
             u"No support e-mail address is configured."_qs},
            {"checkForUpdates", u"Nie skonfigurowano adresu informacji o aktualizacjach."_qs,
             u"No address for update information is configured."_qs},
        };
        // Default language first: each item is disabled and explains itself in Polish.
        for (const auto &reason : reasons) {
            QVERIFY(!f.action(reason.item)->isEnabled());
            QCOMPARE(f.action(reason.item)->toolTip(), reason.polish);
        }
        // After switching to English, each reason must follow; QTRY waits for the retranslation.
        f.temporarySettings.settings().setAppLanguage(u"en"_qs);
        for (const auto &reason : reasons)
            QTRY_COMPARE(f.action(reason.item)->toolTip(), reason.english);

        // A second fixture with addresses: enabled items carry no reason, so their tooltips equal
        // their texts.
        Fixture configured;
        QVERIFY(configured.action("website")->isEnabled());
        QCOMPARE(configured.action("website")->toolTip(), configured.action("website")->text());
        QCOMPARE(configured.action("reportProblem")->toolTip(),
                 configured.action("reportProblem")->text());
    }

    // The guide's shortcut table names the keys the menus bind, as this
    // desktop writes them.
    void guideNamesTheMenusKeys()
    {
        // The fixture supplies the bound shortcuts that the guide's tables are checked against.
        Fixture f;
        // The tables section alone, and the combined guide for keys written in running text.
        const QString table = GuideSection(GuideSection::tables).markdown();
        const QString full = GuideSection(GuideSection::combined).markdown();
        for (const char *item : {"formatBold", "formatItalic", "formatLink", "formatCodeBlock",
                                 "heading1", "heading2"}) {
            // NativeText renders the key the way the current desktop names it.
            const QString keys = f.action(item)->shortcut().toString(QKeySequence::NativeText);
            // Each key must appear as its own table cell, bounded by the cell separators.
            QVERIFY2(table.contains(u"| "_qs + keys + u" |"_qs), item);
        }
        // The new-note key appears in the combined guide as inline code between backticks.
        QVERIFY(full.contains(u"`"_qs +
                              f.action("newNote")->shortcut().toString(QKeySequence::NativeText) +
                              u"`"_qs));
        // Neither text may use another platform's key names.
        QVERIFY(!table.contains(u"Cmd"_qs));
        QVERIFY(!table.contains(u"Opt"_qs));
        QVERIFY(!full.contains(u"Cmd"_qs));
    }

    // Both Ctrl+W and Escape must close the about dialog.
    void aboutClosesWithTheDesktopsKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
    }
    void aboutClosesWithTheDesktopsKeys()
    {
        QFETCH(QKeySequence, keys);
        Fixture f;
        f.window->show();
        f.action("about")->trigger();
        const QPointer<AboutDialog> about = f.window->aboutDialog();
        // Keys go to the active window, so the dialog has to be active first.
        QVERIFY(QTest::qWaitForWindowActive(about));
        QTest::keySequence(about, keys);
        // Closing may hide the dialog or delete it; either outcome passes.
        QTRY_VERIFY(about.isNull() || !about->isVisible());
        // Only the dialog closes; the main window stays up.
        QVERIFY(f.window->isVisible());
    }

    // When no mail program takes the report, a named message box explains this and gives the
    // support address.
    void reportWithoutAMailProgramTellsTheUser()
    {
        Fixture f;
        QList<QUrl> mailed;
        // This opener records the mailto URL and reports failure at once through the callback.
        f.commands.setMailOpener([&mailed](const QUrl &url, std::function<void(bool)> done) {
            mailed.append(url);
            done(false);
        });
        f.window->show();
        QVERIFY(f.action("reportProblem")->isEnabled());
        f.action("reportProblem")->trigger();
        QCOMPARE(mailed.size(), 1);
        QCOMPARE(mailed.first().scheme(), u"mailto"_qs);
        // The message box is found by its object name among the window's children.
        auto *box = f.window->findChild<QMessageBox *>(u"problemReportFailed"_qs);
        QVERIFY(box);
        // QTRY in case the box is shown after the callback returns.
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->text(), u"Nie udało się uruchomić programu pocztowego."_qs);
        // The informative text names the support address so the user can still write by hand.
        QVERIFY(box->informativeText().contains(u"support@qel.example"_qs));
        box->close();

        // A mail program that took the report: nothing more to say.
        f.commands.setMailOpener([](const QUrl &, std::function<void(bool)> done) { done(true); });
        // The closed box must be gone before the next report, or the later absence check would
        // prove nothing.
        QTRY_VERIFY(!f.window->findChild<QMessageBox *>(u"problemReportFailed"_qs));
        f.action("reportProblem")->trigger();
        QVERIFY(!f.window->findChild<QMessageBox *>(u"problemReportFailed"_qs));
    }

    // The credits colour must lie strictly between text and background lightness in both light and
    // dark themes.
    void aboutCreditsFollowTheLightOrDarkLook()
    {
        Fixture f;
        f.action("about")->trigger();
        AboutDialog *about = f.window->aboutDialog();
        QLabel *credits = about->creditsLabel();
        // The secondary colour sits between the text and the background.
        auto creditsColour = [credits] {
            // Static so the pattern is compiled once; the first captured group is the six-digit
            // hex colour in the label's markup.
            static const QRegularExpression colour(QStringLiteral("color:(#[0-9a-f]{6})"));
            return QColor(colour.match(credits->text()).captured(1));
        };
        auto isBetweenTextAndBackground = [&] {
            const int text = about->palette().color(QPalette::WindowText).lightness();
            const int background = about->palette().color(QPalette::Window).lightness();
            const int shown = creditsColour().lightness();
            // Strictly between: with text 0 and background 255, a lightness of 128 passes while 0
            // or 255 fails.
            return shown > std::min(text, background) && shown < std::max(text, background);
        };
        QVERIFY2(isBetweenTextAndBackground(), qPrintable(credits->text()));

        // The theme changes the palette from outside; QTRY waits until the dialog has picked up
        // the dark palette.
        f.themeManager.setCurrentTheme(Theme::dark());
        QTRY_VERIFY(AppearancePalette::isDark(about->palette()));
        QVERIFY2(isBetweenTextAndBackground(), qPrintable(credits->text()));
        QVERIFY(credits->text().contains(QStringLiteral(">by qel.example<")));
        // Back to the light theme so tests that follow start from the default palette.
        f.themeManager.setCurrentTheme(Theme::light());
    }

    // Quitting emits closed exactly once and hides the window.
    void closingTellsTheApplication()
    {
        Fixture f;
        f.window->show();
        QSignalSpy closed(f.window.get(), &MainWindow::closed);
        f.action("quit")->trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!f.window->isVisible());
    }

    void bundlesTheApplicationIcon()
    {
        // The icon is compiled into the resources and found at its resource path.
        QVERIFY(QFile::exists(QStringLiteral(":/icons/qel-folian.svg")));
    }
};

// QTEST_MAIN starts a full QApplication, which the widget tests need.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
