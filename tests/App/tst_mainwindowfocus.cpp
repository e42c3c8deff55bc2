// qf-test-labels: gui
#include "App/Views/MainWindow.h"
#include "Library/FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "Library/SidebarController.h"
#include "Library/SidebarViewModel.h"
#include "Library/Views/NoteListView.h"
#include "Library/Views/SidebarView.h"
#include "MainWindowGround.h"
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
};

QTEST_MAIN(MainWindowFocusTest)
#include "tst_mainwindowfocus.moc"
