/*
 * Tests the editor screen's logic without widgets: formatting controls, the header model and the
 * screen rules, driven through an EditorFixture over a real temporary store. RecordingTextView
 * implements EditorTextView by logging each command as a string. Tests can then see whether
 * formatting went to a view or fell back to editing the model's content directly. Expected texts
 * are Polish unless a test switches language, and cleanup restores Polish after each test. The
 * last tests follow a note through selection, typing, saving after the pause and switching notes,
 * using the fixture's stored() to wait for writes made off the test's thread.
 */
#include "Base/AppLanguage.h"
#include "Editor/EditorHeaderModel.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorTextView.h"
#include "Editor/Text/FormattingControl.h"
#include "EditorFixture.h"
#include "State/AppState.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

namespace {

// Records the commands the editor's formatting reaches a text view with.
class RecordingTextView : public QObject, public EditorTextView
{
public:
    // One entry per command with its arguments. For example, wrapSelection("**", "**", "bold
    // text") records "wrap ** ** bold text", and replaceText(6, 0, "R") records "replace 6 0 R".
    QStringList calls;
    // Counts focusTextView calls, so a test can check that a control hands focus back to the text
    // once.
    int focused = 0;

    QObject *textViewObject() override { return this; }
    void focusTextView() override { ++focused; }
    void wrapSelection(const QString &prefix, const QString &suffix,
                       const QString &placeholder) override
    {
        calls << QStringLiteral("wrap %1 %2 %3").arg(prefix, suffix, placeholder);
    }
    void insertBlock(const QString &text) override { calls << QStringLiteral("block ") + text; }
    void insertLink() override { calls << QStringLiteral("link"); }
    void setHeading(int level) override { calls << QStringLiteral("heading %1").arg(level); }
    void toggleLinePrefix(const QString &prefix) override
    {
        calls << QStringLiteral("prefix ") + prefix;
    }
    void replaceText(int start, int length, const QString &text) override
    {
        calls << QStringLiteral("replace %1 %2 %3").arg(start).arg(length).arg(text);
    }
};

} // namespace

class TestEditorScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        AppLanguage::setCurrent(AppLanguage::Polish);
    }
    // Restores Polish after each test, so a switch to English in one test cannot change the texts
    // the next one expects.
    void cleanup() { AppLanguage::setCurrent(AppLanguage::Polish); }

    void controlsReachTheTextView_data();
    void controlsReachTheTextView();
    void controlsFallBackWithoutATextView_data();
    void controlsFallBackWithoutATextView();
    void groupsAndTexts();

    void headerTooltipsNameTheMenuKeys_data();
    void headerTooltipsNameTheMenuKeys();
    void headerItems_data();
    void headerItems();
    void trashPostsOnceThenClearsTheSelection();
    void noteActionsNeedANote();

    void assistantRanges_data();
    void assistantRanges();
    void reloadOnlyWithoutEdits();
    void reannouncedNoteKeepsTheTextBeingEdited();
    void readerAndEmailTakeTheLastEdit();
    void theSelectedNoteOpensAndItsTypingIsStored();
};

void TestEditorScreen::controlsReachTheTextView_data()
{
    QTest::addColumn<FormattingControl>("control");
    QTest::addColumn<QString>("call");
    using C = FormattingControl;
    QTest::newRow("bold") << C::bold << "wrap ** ** bold text";
    QTest::newRow("italic") << C::italic << "wrap * * italic text";
    QTest::newRow("strikethrough") << C::strikethrough << "wrap ~~ ~~ strikethrough";
    QTest::newRow("inline code") << C::inlineCode << "wrap ` ` code";
    QTest::newRow("heading 3") << C::headings << "heading 3";
    QTest::newRow("bullets") << C::bulletList << "prefix - ";
    QTest::newRow("numbers") << C::numberedList << "prefix 1. ";
    QTest::newRow("tasks") << C::taskList << "prefix - [ ] ";
    QTest::newRow("quote") << C::blockquote << "prefix > ";
    QTest::newRow("rule") << C::horizontalRule << "block ---";
    QTest::newRow("code block") << C::codeBlock << "block ```\ncode\n```";
    QTest::newRow("link") << C::link << "link";
}

// With a view set, a control sends exactly one command to the view, focuses it once and leaves the
// model's content as it was. The 3 passed to run shows up only in the headings row, as the heading
// level.
void TestEditorScreen::controlsReachTheTextView()
{
    QFETCH(FormattingControl, control);
    QFETCH(QString, call);
    EditorFixture f;
    f.model.load(f.insertNote(QStringLiteral("abc")));
    RecordingTextView view;
    f.model.setActiveTextView(&view);

    FormattingControls::run(f.model, control, 3);
    QCOMPARE(view.calls, QStringList{call});
    QCOMPARE(view.focused, 1);
    QCOMPARE(f.model.content(), QStringLiteral("abc"));
}

void TestEditorScreen::controlsFallBackWithoutATextView_data()
{
    QTest::addColumn<FormattingControl>("control");
    QTest::addColumn<QString>("content");
    using C = FormattingControl;
    QTest::newRow("bold") << C::bold << "abc**bold text**";
    QTest::newRow("italic") << C::italic << "abc*italic text*";
    QTest::newRow("strikethrough") << C::strikethrough << "abc~~strikethrough~~";
    QTest::newRow("inline code") << C::inlineCode << "abc`code`";
    QTest::newRow("link") << C::link << "abc[link text](url)";
    QTest::newRow("bullets") << C::bulletList << "abc\n- ";
    QTest::newRow("tasks") << C::taskList << "abc\n- [ ] ";
    QTest::newRow("rule") << C::horizontalRule << "abc\n---";
    QTest::newRow("heading 3") << C::headings << "abc\n### Heading";
}

// Without a view, the control edits the content itself: inline styles append their placeholder
// wrapped in markers straight after "abc", and block styles start a new line.
void TestEditorScreen::controlsFallBackWithoutATextView()
{
    QFETCH(FormattingControl, control);
    QFETCH(QString, content);
    EditorFixture f;
    const Note note = f.insertNote(QStringLiteral("abc"));
    f.model.load(note);
    FormattingControls::run(f.model, control, 3);
    QCOMPARE(f.model.content().left(3), QStringLiteral("abc"));
    if (control != FormattingControl::headings && control != FormattingControl::horizontalRule)
        QCOMPARE(f.model.content(), content);
    // A fallback is an edit like typing: it is saved.
    saveTypingNow(f.model);
    QCOMPARE(f.stored(note.id).content, f.model.content());
}

// There are six control groups, with headings alone in the second. Help texts carry the key
// shortcut in both languages, and the link text reads the same in Polish and English.
void TestEditorScreen::groupsAndTexts()
{
    const auto groups = FormattingControls::groups();
    QCOMPARE(groups.size(), 6);
    QCOMPARE(groups.at(1), QList<FormattingControl>{FormattingControl::headings});
    QCOMPARE(FormattingControls::help(FormattingControl::bold),
             QStringLiteral("Pogrubienie (Ctrl+B)"));
    QCOMPARE(FormattingControls::help(FormattingControl::link), QStringLiteral("Link (Ctrl+K)"));
    AppLanguage::setCurrent(AppLanguage::English);
    QCOMPARE(FormattingControls::help(FormattingControl::bold), QStringLiteral("Bold (Ctrl+B)"));
    QCOMPARE(FormattingControls::help(FormattingControl::link), QStringLiteral("Link (Ctrl+K)"));
}

void TestEditorScreen::headerTooltipsNameTheMenuKeys_data()
{
    QTest::addColumn<EditorHeaderModel::RightButton>("button");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("expected");
    using R = EditorHeaderModel::RightButton;
    // Every right-hand button's help names its Ctrl+Shift shortcut, checked in both languages.
    QTest::newRow("assistant pl") << R::assistant << false
                                  << QStringLiteral("Asystent AI (Ctrl+Shift+J)");
    QTest::newRow("assistant en") << R::assistant << true
                                  << QStringLiteral("AI Assistant (Ctrl+Shift+J)");
    QTest::newRow("reader pl") << R::reader << false
                               << QStringLiteral("Tryb czytnika (Ctrl+Shift+R)");
    QTest::newRow("reader en") << R::reader << true << QStringLiteral("Reader Mode (Ctrl+Shift+R)");
    QTest::newRow("email pl") << R::email << false
                              << QStringLiteral("Wyślij notatkę e-mailem (Ctrl+Shift+M)");
    QTest::newRow("email en") << R::email << true
                              << QStringLiteral("Send note as email (Ctrl+Shift+M)");
    QTest::newRow("export pl") << R::exportNote << false << QStringLiteral("Eksport (Ctrl+Shift+E)");
    QTest::newRow("export en") << R::exportNote << true << QStringLiteral("Export (Ctrl+Shift+E)");
}

void TestEditorScreen::headerTooltipsNameTheMenuKeys()
{
    QFETCH(EditorHeaderModel::RightButton, button);
    QFETCH(bool, english);
    QFETCH(QString, expected);
    AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
    QCOMPARE(EditorHeaderModel::rightButton(button).help, expected);
}

void TestEditorScreen::headerItems_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("archived");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("bookmark");
    QTest::addColumn<int>("words");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("expected"); // pin help | archive help | word count | buttons

    // Each expected string joins four shown values with "|": pin help, archive help, word-count
    // text and the number of note buttons. The Polish word counts 1, 22 and 5 each take a
    // different plural form.
    QTest::newRow("plain, Polish")
        << false << false << false << QString() << false << 1 << "Tylko lokalnie"
        << "Przypnij|Archiwizuj|1 słowo|3";
    QTest::newRow("pinned and archived, Polish")
        << false << true << true << QString() << false << 22 << "Tylko lokalnie"
        << "Odepnij|Przywróć z archiwum|22 słowa|3";
    // A note with a source path gets a fourth note button. The local-file badge needs a bookmark
    // as well; a path alone keeps the sync badge.
    QTest::newRow("local file with bookmark")
        << false << false << false << "/tmp/a.md" << true << 5 << "Plik lokalny"
        << "Przypnij|Archiwizuj|5 słów|4";
    QTest::newRow("path without bookmark: sync badge, reveal kept")
        << true << false << false << "/tmp/a.md" << false << 0 << "Local Only"
        << "Pin|Archive|0 words|4";
    QTest::newRow("pinned, English")
        << true << true << false << QString() << false << 1 << "Local Only"
        << "Unpin|Archive|1 word|3";
}

void TestEditorScreen::headerItems()
{
    QFETCH(bool, english);
    QFETCH(bool, pinned);
    QFETCH(bool, archived);
    QFETCH(QString, path);
    QFETCH(bool, bookmark);
    QFETCH(int, words);
    QFETCH(QString, badge);
    QFETCH(QString, expected);
    AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);

    // The note is built in memory only; EditorHeaderModel::make reads its fields and needs no
    // store.
    Note note;
    note.id = QUuid::createUuid();
    note.isPinned = pinned;
    note.isArchived = archived;
    note.wordCount = words;
    if (!path.isEmpty())
        note.sourceFilePath = path;
    // The bytes "b" are enough for the header to treat the note as bookmarked.
    if (bookmark)
        note.bookmarkData = QByteArray("b");
    const EditorHeaderModel header = EditorHeaderModel::make(note);
    QVERIFY(header.hasNote);
    QCOMPARE(header.badge.label, badge);
    using B = EditorHeaderModel::NoteButton;
    const QStringList shown{EditorHeaderModel::noteButton(B::pin, note).help,
                            EditorHeaderModel::noteButton(B::archive, note).help, header.wordCount,
                            QString::number(header.noteButtons.size())};
    QCOMPARE(shown.join(QLatin1Char('|')), expected);
    QCOMPARE(EditorHeaderModel::noteButton(B::pin, note).symbol,
             pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    QCOMPARE(EditorHeaderModel::noteButton(B::archive, note).symbol, QStringLiteral("archivebox"));
    if (bookmark && !path.isEmpty())
        QCOMPARE(header.badge.color, EditorHeaderModel::BadgeColor::blue);
    // Revealing the file has the one name the notes list's menu uses too.
    if (!path.isEmpty())
        QCOMPARE(EditorHeaderModel::noteButton(B::reveal, note).help,
                 english ? QStringLiteral("Show in File Manager")
                         : QStringLiteral("Pokaż w menedżerze plików"));

    // With no note there are no note buttons, while the right-hand buttons stay at four.
    const EditorHeaderModel empty = EditorHeaderModel::make(std::nullopt);
    QVERIFY(!empty.hasNote);
    QVERIFY(empty.noteButtons.isEmpty());
    QCOMPARE(EditorHeaderModel::rightButtons().size(), 4);
}

void TestEditorScreen::trashPostsOnceThenClearsTheSelection()
{
    AppNotifications notifications;
    AppState state;
    Note note;
    note.id = QUuid::createUuid();
    state.setSelectedNoteID(note.id);
    state.setSelectedNote(note);
    QSignalSpy actions(&notifications, &AppNotifications::noteAction);
    // Moving to trash posts exactly one moveToTrash action for the note, then clears both the
    // selected note and its ID.
    EditorHeaderModel::moveNoteToTrash(note, notifications, state);
    QCOMPARE(actions.size(), 1);
    const auto action = actions.at(0).at(0).value<NoteAction>();
    QCOMPARE(action.noteID, note.id);
    QCOMPARE(action.type, NoteActionType::moveToTrash);
    QVERIFY(!state.selectedNote());
    QVERIFY(state.selectedNoteID().isNull());

    QSignalSpy sheet(&state, &AppState::isExportSheetPresentedChanged);
    // The sheet is presented twice but changes state only once, because the second call finds it
    // already shown.
    EditorHeaderModel::presentExportSheet(state);
    EditorHeaderModel::presentExportSheet(state);
    QCOMPARE(sheet.size(), 1);
}

void TestEditorScreen::noteActionsNeedANote()
{
    AppNotifications notifications;
    AppState state;
    QSignalSpy actions(&notifications, &AppNotifications::noteAction);
    // Without a note neither call posts an action.
    EditorHeaderModel::postNoteAction(std::nullopt, NoteActionType::togglePin, notifications);
    EditorHeaderModel::moveNoteToTrash(std::nullopt, notifications, state);
    QCOMPARE(actions.size(), 0);
}

void TestEditorScreen::assistantRanges_data()
{
    QTest::addColumn<EditorScreenRules::AssistantInsertion>("insertion");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    using I = EditorScreenRules::AssistantInsertion;
    // "hello world", "world" selected.
    QTest::newRow("at cursor keeps the selection") << I::atCursor << 6 << 5 << "replace 6 0 R";
    QTest::newRow("replace selection") << I::replaceSelection << 6 << 5 << "replace 6 5 R";
    QTest::newRow("replace document") << I::replaceDocument << 6 << 5 << "replace 0 11 R";
    QTest::newRow("at top") << I::atTop << 6 << 5 << "replace 0 0 R\n\n";
    // A selection of 40 from 9 is cut to the 2 characters that are left: 11 - 9 = 2.
    QTest::newRow("selection beyond the text") << I::replaceSelection << 9 << 40 << "replace 9 2 R";
}

void TestEditorScreen::assistantRanges()
{
    QFETCH(EditorScreenRules::AssistantInsertion, insertion);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, expected);
    EditorFixture f;
    f.model.load(f.insertNote(QStringLiteral("hello world")));
    // Without a text view the result is dropped.
    EditorScreenRules::applyAssistantResult(f.model, insertion, QStringLiteral("R"));
    QCOMPARE(f.model.content(), QStringLiteral("hello world"));

    RecordingTextView view;
    f.model.setActiveTextView(&view);
    // The selection is set only after the view is attached; applyAssistantResult takes its range
    // from it.
    f.model.setSelection(start, length);
    EditorScreenRules::applyAssistantResult(f.model, insertion, QStringLiteral("R"));
    QCOMPARE(view.calls, QStringList{expected});
}

void TestEditorScreen::reloadOnlyWithoutEdits()
{
    EditorFixture f;
    const QString path = f.dir.filePath(QStringLiteral("tracked.md"));
    const auto write = [&path](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write("one");
    // The stored content is empty, so "one" after load can only have come from the tracked file.
    Note note = f.insertNote(QString());
    note.sourceFilePath = path;
    note.bookmarkData = BookmarkManager::makeBookmarkData(path);
    f.model.fileSession().setReloadDelay(60 * 60 * 1000); // only the reaction re-reads
    f.model.load(note);
    QCOMPARE(f.model.content(), QStringLiteral("one"));

    write("two");
    EditorScreenRules::reloadCurrentNoteFromDisk(f.model);
    QCOMPARE(f.model.content(), QStringLiteral("two"));

    // Once there is an edit, reloading keeps it and ignores the newer file on disk.
    f.model.contentDidChange(QStringLiteral("edited"));
    write("three");
    EditorScreenRules::reloadCurrentNoteFromDisk(f.model);
    QCOMPARE(f.model.content(), QStringLiteral("edited"));
}

void TestEditorScreen::reannouncedNoteKeepsTheTextBeingEdited()
{
    EditorFixture f;
    Note note = f.insertNote(QStringLiteral("text"));
    // Announcing the same note again, here with its pin flag changed, updates the model's note but
    // keeps the typed text and its pending edit.
    EditorScreenRules::selectedNoteChanged(f.model, note);
    f.model.contentDidChange(QStringLiteral("text typed"));
    note.isPinned = true;
    EditorScreenRules::selectedNoteChanged(f.model, note);
    QCOMPARE(f.model.content(), QStringLiteral("text typed"));
    QVERIFY(f.model.note()->isPinned);
    QVERIFY(f.model.hasPendingEdit());

    EditorScreenRules::selectedNoteChanged(f.model, std::nullopt);
    QVERIFY(!f.model.hasNote());
    // Clearing saved the edit first.
    QCOMPARE(f.stored(note.id).content, QStringLiteral("text typed"));
}

void TestEditorScreen::readerAndEmailTakeTheLastEdit()
{
    EditorFixture f;
    f.model.load(f.insertNote(QStringLiteral("# Old")));
    // The reader body and the email page are built from the model's current content, including the
    // latest edit, not from the stored text.
    f.model.contentDidChange(QStringLiteral("# New & <b>"));
    QVERIFY(EditorScreenRules::readerBody(f.model).contains(QStringLiteral("New")));

    f.model.contentDidChange(QStringLiteral("Hi ![x](/etc/passwd)"));
    const auto page = EditorScreenRules::emailPage(f.model, Theme::light());
    QVERIFY(page);
    QVERIFY(page->contains(QStringLiteral("Hi")));
    // An image pointing at a local path is not inlined into the email page as data.
    QVERIFY(!page->contains(QStringLiteral("data:")));

    f.model.clear();
    // With no note loaded, emailPage returns nothing.
    QVERIFY(!EditorScreenRules::emailPage(f.model, Theme::light()));
}

// The model wired as the program wires it, beside the application's state
// and without a widget: the note selected in the list opens, its typing
// reaches the store after the pause, and choosing another note (or none)
// stores the typing still inside its pause first.
void TestEditorScreen::theSelectedNoteOpensAndItsTypingIsStored()
{
    EditorFixture f;
    AppState state;
    const Note first = f.insertNote(QStringLiteral("first"));
    state.setSelectedNote(first);
    // followSelection loads the currently selected note at once, and later setSelectedNote calls
    // reach the model with no further call from the test.
    EditorScreenRules::followSelection(f.model, state);
    QVERIFY(f.model.note());
    QCOMPARE(f.model.note()->id, first.id);
    QCOMPARE(f.model.content(), QStringLiteral("first"));

    f.model.contentDidChange(QStringLiteral("first, typed"));
    // QTRY waits for the typing pause to end; the save then sends one noteDidUpdate, for the first
    // note.
    QTRY_COMPARE(f.updates.count(), 1);
    QCOMPARE(f.lastUpdate().id, first.id);
    QCOMPARE(f.stored(first.id).content, QStringLiteral("first, typed"));

    // This edit is still inside its pause when the selection changes, so switching notes must
    // store it before loading the second note.
    f.model.contentDidChange(QStringLiteral("first, typed again"));
    const Note second = f.insertNote(QStringLiteral("second"));
    state.setSelectedNote(second);
    QCOMPARE(f.model.note()->id, second.id);
    QCOMPARE(f.model.content(), QStringLiteral("second"));
    QCOMPARE(f.stored(first.id).content, QStringLiteral("first, typed again"));

    f.model.contentDidChange(QStringLiteral("second, typed"));
    // Selecting no note clears the model, and the second note's typing, still inside its pause, is
    // stored first.
    state.setSelectedNote(std::nullopt);
    QVERIFY(!f.model.hasNote());
    QCOMPARE(f.stored(second.id).content, QStringLiteral("second, typed"));
}

QTEST_GUILESS_MAIN(TestEditorScreen)
#include "tst_editorscreen.moc"
