// qf-test-labels: gui webengine
#include "App/Views/MainWindow.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/EditorView.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Library/FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "Library/SidebarController.h"
#include "Library/SidebarViewModel.h"
#include "Library/Views/NoteListView.h"
#include "Library/Views/SidebarView.h"
#include "MainWindowGround.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Support/TemporarySettings.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The main window with the real sidebar and notes list, and a text field
// standing in for the editor, over a store with two notes.
struct Fixture : MainWindowGround
{
    FakeNoteListPrompts prompts;
    PendingLocalFiles pendingLocalFiles;
    NoteListController noteList{state, notifications, pendingLocalFiles, prompts};
    SidebarController sidebar{state, notifications};
    NoteListView *noteListView = nullptr;
    SidebarView *sidebarView = nullptr;
    QPlainTextEdit *editor = new QPlainTextEdit;
    std::unique_ptr<MainWindow> window;

    Fixture()
    {
        store.insertNote(QStringLiteral("Abc"), QStringLiteral("Abc"));
        store.insertNote(QStringLiteral("Xyz"), QStringLiteral("Xyz"));
        noteList.initialLoad(store.db());
        sidebar.initialLoad(store.db());
        noteListView = new NoteListView(noteList, state, notifications);
        sidebarView = new SidebarView(sidebar, state);
        window = std::make_unique<MainWindow>(state, notifications, commands, themeManager, nullptr,
                                              MainWindowColumns{sidebarView, noteListView, editor});
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    QWidget *focus() const { return QApplication::focusWidget(); }
};

// The main window with the real notes list and the real editor, wired as
// the program wires them, over a store with three notes; the sidebar is a
// stand-in.
struct EditorFixture : MainWindowGround
{
    FakeNoteListPrompts prompts;
    PendingLocalFiles pendingLocalFiles;
    NoteListController noteList{state, notifications, pendingLocalFiles, prompts};
    ReaderWindowController reader{themeManager};
    EditorViewModel editorModel{themeManager, temporarySettings.settings(), notifications,
                                store.db()};
    NoteListView *noteListView = nullptr;
    EditorView *editor = nullptr;
    std::unique_ptr<MainWindow> window;

    explicit EditorFixture(EditorMode mode)
    {
        store.insertNote(QStringLiteral("Abc"), QStringLiteral("# Abc\n"));
        store.insertNote(QStringLiteral("Def"), QStringLiteral("# Def\n"));
        store.insertNote(QStringLiteral("Xyz"), QStringLiteral("# Xyz\n"));
        state.setEditorMode(mode);
        noteList.initialLoad(store.db());
        EditorScreenRules::followSelection(editorModel, state);
        noteListView = new NoteListView(noteList, state, notifications);
        editor = new EditorView(editorModel, state, notifications, themeManager, reader);
        QObject::connect(&noteList, &NoteListController::noteCreated, editor,
                         &EditorView::focusNoteText);
        window = std::make_unique<MainWindow>(state, notifications, commands, themeManager, nullptr,
                                              MainWindowColumns{new QWidget, noteListView, editor});
        window->resize(1400, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    QWidget *focus() const { return QApplication::focusWidget(); }
    QListView *list() const { return noteListView->listView(); }

    // Where the keys go, by role.
    QString focusRole() const
    {
        const QWidget *widget = focus();
        if (!widget)
            return QStringLiteral("nothing");
        if (widget == list())
            return QStringLiteral("list");
        for (; widget; widget = widget->parentWidget()) {
            if (qobject_cast<const MarkdownTextView *>(widget))
                return QStringLiteral("text");
            if (qobject_cast<const WebEnginePreview *>(widget))
                return QStringLiteral("preview");
        }
        return QString::fromLatin1(focus()->metaObject()->className());
    }

    // Keys pressed as the user presses them: to whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = focus() ? focus() : window.get();
        QTest::keyClick(target, key, modifiers);
    }

    void openFirstNote()
    {
        list()->setFocus(Qt::OtherFocusReason);
        list()->setCurrentIndex(list()->model()->index(0, 0));
        QTRY_VERIFY(editorModel.hasNote());
    }
};

EditorMode modeNamed(const QString &name)
{
    if (name == u"preview")
        return EditorMode::preview;
    return name == u"split" ? EditorMode::split : EditorMode::editor;
}

} // namespace

class MainWindowFocusTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // Typed at once after start, the keys land in the notes list: they
    // press no button, open no field and create nothing.
    void firstKeysGoToTheNotesList()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QCOMPARE(f.focus(), static_cast<QWidget *>(f.noteListView->listView()));
        QTest::keyClicks(f.focus(), QStringLiteral("Abc x"));
        QTest::keyClick(f.focus(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!f.window->findChild<QLineEdit *>(QStringLiteral("sidebarNewFolderField")));
        QVERIFY(f.sidebar.model().folders().isEmpty());
        QCOMPARE(f.noteList.model().count(), 2);
        QCOMPARE(f.focus(), static_cast<QWidget *>(f.noteListView->listView()));
    }

    // Tab goes from the sidebar to the notes list (through its search row)
    // and on to the editor, in this order.
    void tabReachesSidebarListAndEditorInOrder()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.sidebarView->tree()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> visited{f.focus()};
        for (int i = 0; i < 12 && f.focus() != f.editor; ++i) {
            QTest::keyClick(f.focus(), Qt::Key_Tab);
            visited.append(f.focus());
        }
        const qsizetype sidebar = visited.indexOf(f.sidebarView->tree());
        const qsizetype list = visited.indexOf(f.noteListView->listView());
        const qsizetype editor = visited.indexOf(f.editor);
        QVERIFY2(sidebar == 0 && list > sidebar && editor > list,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(sidebar).arg(list).arg(editor)));
        // Nothing in between belongs to the sidebar's rows.
        for (qsizetype i = 1; i < list; ++i)
            QVERIFY(!f.sidebarView->isAncestorOf(visited[i]));
    }

    // The view commands replace the note's views: keys that went to the
    // note (or, once its focused view was gone, to nothing) go to the new
    // views, the source text wherever it is shown, with the caret where the
    // note's last source view left it; keys that went to the notes list
    // stay there. "zz" is typed at once after the commands; %1 is the
    // note's one line.
    void modeCommandsKeepTheKeysWithTheirOwner_data()
    {
        QTest::addColumn<QString>("startMode");
        QTest::addColumn<QString>("startFocus");
        QTest::addColumn<QList<int>>("commands");
        QTest::addColumn<QString>("endFocus");
        QTest::addColumn<QString>("typed");
        const int preview = Qt::Key_P;
        const int split = Qt::Key_L;
        QTest::newRow("preview and back to the editor")
            << u"editor"_qs << u"text"_qs << QList<int>{preview, preview} << u"text"_qs
            << u"%1zz\n"_qs;
        QTest::newRow("preview alone keeps the keys for scrolling")
            << u"editor"_qs << u"text"_qs << QList<int>{preview} << u"preview"_qs
            << u"%1\n"_qs;
        QTest::newRow("split and back to the editor")
            << u"editor"_qs << u"text"_qs << QList<int>{split, split} << u"text"_qs
            << u"%1zz\n"_qs;
        QTest::newRow("split to preview to editor")
            << u"split"_qs << u"text"_qs << QList<int>{preview, preview} << u"text"_qs
            << u"%1zz\n"_qs;
        QTest::newRow("preview to split, no caret yet")
            << u"preview"_qs << u"preview"_qs << QList<int>{split} << u"text"_qs
            << u"zz%1\n"_qs;
        QTest::newRow("keys that went nowhere")
            << u"preview"_qs << u"nothing"_qs << QList<int>{preview} << u"text"_qs
            << u"zz%1\n"_qs;
        QTest::newRow("the list keeps its keys")
            << u"editor"_qs << u"list"_qs << QList<int>{preview, preview, split} << u"list"_qs
            << u"%1\n"_qs;
    }
    void modeCommandsKeepTheKeysWithTheirOwner()
    {
        QFETCH(QString, startMode);
        QFETCH(QString, startFocus);
        QFETCH(QList<int>, commands);
        QFETCH(QString, endFocus);
        QFETCH(QString, typed);
        EditorFixture f(modeNamed(startMode));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.openFirstNote();
        const QString title = f.editorModel.content().trimmed();
        if (auto *text = f.editor->findChild<MarkdownTextView *>()) {
            text->setFocus(Qt::OtherFocusReason);
            f.press(Qt::Key_End); // the caret ends the title
        }
        if (startFocus == u"preview")
            f.editor->findChild<WebEnginePreview *>()->setFocus(Qt::OtherFocusReason);
        else if (startFocus == u"nothing")
            f.focus()->clearFocus();
        else if (startFocus == u"list")
            f.list()->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(f.focusRole(), startFocus);

        for (const int key : commands)
            f.press(Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.focusRole(), endFocus);
        QTest::keyClicks(f.focus(), u"zz"_qs);
        QCoreApplication::processEvents();
        QTRY_COMPARE(f.editorModel.content(), typed.arg(title));
    }

    // Ctrl+N makes a note whose title is typed next, whatever the mode:
    // preview alone gives way to the source editor.
    void newNoteTakesTheTitleTypedNext_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("modeAfter");
        QTest::newRow("editor") << u"editor"_qs << u"editor"_qs;
        QTest::newRow("split") << u"split"_qs << u"split"_qs;
        QTest::newRow("preview alone") << u"preview"_qs << u"editor"_qs;
    }
    void newNoteTakesTheTitleTypedNext()
    {
        QFETCH(QString, mode);
        QFETCH(QString, modeAfter);
        EditorFixture f(modeNamed(mode));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.openFirstNote();
        f.press(Qt::Key_N, Qt::ControlModifier);
        QTest::keyClicks(f.focus(), u"Title"_qs);
        QCOMPARE(f.noteList.model().count(), 4);
        QCOMPARE(f.state.editorMode(), modeNamed(modeAfter));
        QCOMPARE(f.focusRole(), u"text"_qs);
        QTRY_COMPARE(f.editorModel.content(), u"# Title\n"_qs);
    }

    // Arrow keys in the list open one note after another; the keys stay in
    // the list in every mode, so the next arrow moves on.
    void arrowsThroughTheListKeepTheKeysThere_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("editor") << u"editor"_qs;
        QTest::newRow("split") << u"split"_qs;
        QTest::newRow("preview") << u"preview"_qs;
    }
    void arrowsThroughTheListKeepTheKeysThere()
    {
        QFETCH(QString, mode);
        EditorFixture f(modeNamed(mode));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QCOMPARE(f.focusRole(), u"list"_qs);
        QStringList opened;
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
            f.press(key);
            QTRY_VERIFY(f.editorModel.hasNote() &&
                        f.editorModel.currentNote()->id == f.state.selectedNoteID());
            opened.append(f.editorModel.content().trimmed());
            QCOMPARE(f.focusRole(), u"list"_qs);
        }
        // Each arrow opened another note.
        QVERIFY2(opened.at(1) != opened.at(0) && opened.at(2) != opened.at(1),
                 qPrintable(opened.join(u", ")));
    }
};

QTEST_MAIN(MainWindowFocusTest)
#include "tst_mainwindowfocus.moc"
