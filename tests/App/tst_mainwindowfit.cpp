// qf-test-labels: gui webengine
#include "App/Views/ContentView.h"
#include "App/Views/MainWindow.h"
#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/AIEditorActions.h"
#include "Assistant/Support/ScriptedProvider.h"
#include "Assistant/Views/AIAssistantPanelView.h"
#include "Base/Views/WindowFitter.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/EditorView.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Editor/Views/SplitEditorView.h"
#include "Library/FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "Library/SidebarController.h"
#include "Library/Views/NoteListView.h"
#include "Library/Views/SidebarView.h"
#include "MainWindowGround.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/Views/PreviewView.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Support/TemporarySettings.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

struct NoEditor : AIEditorActions
{
    void insertAtCursor(const QString &) override {}
    void replaceSelection(const QString &) override {}
    void replaceDocument(const QString &) override {}
    void insertAtTop(const QString &) override {}
};

// The main window as the program builds it on one screen: the real
// sidebar and notes list, the real editor in split mode with a note open
// and the real assistant's panel beside it (with or without a key).
struct Fixture : MainWindowGround
{
    ReaderWindowController reader{themeManager};
    ScriptedProviderFactory providers;
    NoEditor noEditor;
    FakeNoteListPrompts prompts;
    PendingLocalFiles pendingLocalFiles;
    std::unique_ptr<NoteListController> noteList;
    std::unique_ptr<SidebarController> sidebar;
    std::unique_ptr<AIAssistantViewModel> assistant;
    EditorViewModel editorModel{themeManager, temporarySettings.settings(), notifications,
                                store.db()};
    EditorView *editor = nullptr;
    AIAssistantPanelView *panel = nullptr;
    std::unique_ptr<MainWindow> window;

    Fixture(QScreen *screen, const QString &language, bool withKey)
    {
        temporarySettings.settings().setAppLanguage(language);
        if (withKey)
            providers.keys.insert(AIProviderType::claude, u"sk-ant"_qs);
        const NoteEntity entity = store.insertNote(u"Note"_qs, u"# Note\n\nBody"_qs);
        noteList = std::make_unique<NoteListController>(state, notifications, pendingLocalFiles,
                                                        prompts);
        sidebar = std::make_unique<SidebarController>(state, notifications);
        noteList->initialLoad(store.db());
        sidebar->initialLoad(store.db());
        assistant = std::make_unique<AIAssistantViewModel>(temporarySettings.settings(), providers);
        EditorScreenRules::followSelection(editorModel, state);
        editor = new EditorView(editorModel, state, notifications, themeManager, reader);
        panel = new AIAssistantPanelView(*assistant, &noEditor);
        editor->setAssistantPanel(panel);
        window = std::make_unique<MainWindow>(
            state, notifications, commands, themeManager, nullptr,
            MainWindowColumns{new SidebarView(*sidebar, state),
                              new NoteListView(*noteList, state, notifications), editor});
        window->setScreen(screen);
        window->move(screen->availableGeometry().topLeft() + QPoint(20, 40));
        const Note note = *NoteRepository(store.db()).fetchByID(entity.id);
        state.setEditorMode(EditorMode::split);
        state.setSelectedNoteID(note.id);
        state.setSelectedNote(note);
        assistant->refreshProvider();
    }

    QRect inWindow(const QWidget *widget) const
    {
        return {widget->mapTo(window.get(), QPoint(0, 0)), widget->size()};
    }
};

} // namespace

// The main window on small screens and at large scale factors, with the
// assistant open and closed: the window stays within the screen, no column
// lies over another, no control is drawn narrower than it needs (the
// assistant's and the notes list's take their width from the other
// columns), and the columns give way in their order (the sidebar, the split
// preview, the notes list, the assistant's panel down to what its controls
// need) before the note's text gets fewer than about 30 characters a line.
class MainWindowFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QCOMPARE(QGuiApplication::screens().size(), 9);
        qApp->installEventFilter(&m_fitter);
    }

    void columnsGiveWayInTheirOrder_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<int>("modeValue");
        // The screens are given in logical pixels: a 1280x800 screen at
        // scale 2 holds 640x400 of them.
        for (const char *screen :
             {"1600x1000 at 1", "1600x1000 at 1.5", "1600x1000 at 2", "900x600 at 1",
              "1280x800 at 1", "1280x800 at 1.5", "1280x800 at 2", "900x600 at 1.5",
              "900x600 at 2"}) {
            QTest::addRow("%s, Polish, no key, split", screen)
                << QString::fromLatin1(screen) << u"pl"_qs << false << int(EditorMode::split);
            QTest::addRow("%s, English, a key, split", screen)
                << QString::fromLatin1(screen) << u"en"_qs << true << int(EditorMode::split);
            QTest::addRow("%s, Polish, a key, editor only", screen)
                << QString::fromLatin1(screen) << u"pl"_qs << true << int(EditorMode::editor);
            QTest::addRow("%s, English, no key, editor only", screen)
                << QString::fromLatin1(screen) << u"en"_qs << false << int(EditorMode::editor);
        }
    }
    void columnsGiveWayInTheirOrder()
    {
        QFETCH(QString, screenName);
        QFETCH(QString, language);
        QFETCH(bool, withKey);
        QFETCH(int, modeValue);
        const auto mode = EditorMode(modeValue);
        QScreen *screen = nullptr;
        for (QScreen *candidate : QGuiApplication::screens()) {
            if (candidate->name() == screenName)
                screen = candidate;
        }
        QVERIFY(screen);
        Fixture f(screen, language, withKey);
        f.state.setEditorMode(mode);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_VERIFY(f.editor->findChild<MarkdownTextView *>());
        const SplitEditorView *split = f.editor->findChild<SplitEditorView *>();
        QCOMPARE(split != nullptr, mode == EditorMode::split);
        MarkdownTextView *text = f.editor->findChild<MarkdownTextView *>();
        QWidget *sidebar = f.window->contentView()->sidebarColumn();
        QWidget *list = f.window->contentView()->noteListColumn();

        // What a user must reach, by the panel's state: each shown whole,
        // inside its own column.
        QList<std::pair<QWidget *, QString>> controls{
            {list, u"noteListSearchField"_qs}, {list, u"noteListSortPicker"_qs},
            {f.panel, u"closePanelButton"_qs}, {f.panel, u"chatTab"_qs},
            {f.panel, u"quickActionsTab"_qs},  {f.panel, u"providerPicker"_qs},
            {f.panel, u"modelPicker"_qs}};
        for (const char *name : withKey ? std::initializer_list<const char *>{"chatInput",
                                                                             "sendButton"}
                                        : std::initializer_list<const char *>{
                                              "keyHintSettingsButton", "openSettingsButton"})
            controls.append({f.panel, QString::fromLatin1(name)});
        const auto cut = [&f, &controls] {
            QStringList found;
            for (const auto &[column, name] : std::as_const(controls)) {
                if (!column->isVisible())
                    continue;
                auto *control = column->findChild<QWidget *>(name);
                if (!control || !control->isVisible()) {
                    found << name;
                    continue;
                }
                // Across, every control lies whole in its column; one in a
                // scrolled area may lie below what a short screen shows,
                // and is reached by scrolling.
                bool scrolled = false;
                for (QWidget *above = control; above && above != column;
                     above = above->parentWidget())
                    scrolled = scrolled || qobject_cast<QScrollArea *>(above);
                const QRect place = f.inWindow(control);
                const QRect inColumn = f.inWindow(column);
                if (!f.window->rect().contains(inColumn) || place.left() < inColumn.left() ||
                    place.right() > inColumn.right() ||
                    (!scrolled && (place.top() < inColumn.top() ||
                                   place.bottom() > inColumn.bottom())))
                    found << name;
                else if (control->width() < control->minimumSizeHint().width())
                    found << u"%1 (%2 of %3 px)"_qs.arg(name)
                                 .arg(control->width())
                                 .arg(control->minimumSizeHint().width());
            }
            return found;
        };
        // The columns shown side by side, none over another.
        const auto overlaps = [&] {
            QList<QWidget *> panes;
            for (QWidget *pane : {sidebar, list, static_cast<QWidget *>(text)}) {
                if (pane->isVisible())
                    panes << pane;
            }
            if (split && split->preview()->isVisible())
                panes << split->preview();
            if (f.panel->isVisible())
                panes << f.panel;
            QStringList found;
            for (int i = 0; i + 1 < panes.size(); ++i) {
                const QRect left = f.inWindow(panes[i]);
                const QRect right = f.inWindow(panes[i + 1]);
                if (left.right() >= right.left())
                    found << u"%1 (%2..%3) over %4 (%5..)"_qs.arg(panes[i]->metaObject()->className())
                                 .arg(left.left())
                                 .arg(left.right())
                                 .arg(panes[i + 1]->metaObject()->className())
                                 .arg(right.left());
            }
            return found;
        };
        const auto widths = [&] {
            const auto shown = [](const QWidget *pane) {
                return pane->isVisible() ? pane->width() : 0;
            };
            return u"sidebar %1, list %2, text %3, preview %4, assistant %5"_qs.arg(shown(sidebar))
                .arg(shown(list))
                .arg(text->width())
                .arg(split ? shown(split->preview()) : 0)
                .arg(shown(f.panel));
        };
        // Each column gives way only once those before it gave all they
        // can, and the note's text gets less than a readable width only
        // once all of them did.
        const auto outOfOrder = [&] {
            QStringList found;
            const bool previewShown = split && split->preview()->isVisible();
            const bool readable =
                text->width() >= text->widthForColumns(MarkdownTextView::readableColumns);
            if (!readable && (sidebar->isVisible() || list->isVisible() || previewShown))
                found << u"the text is narrow while other columns show"_qs;
            if (!readable && f.panel->isVisible() &&
                f.panel->width() > std::max(EditorView::assistantFloorWidth,
                                            f.panel->minimumSizeHint().width()))
                found << u"the text is narrow while the assistant could narrow"_qs;
            if (!list->isVisible() && sidebar->isVisible())
                found << u"the list folded before the sidebar"_qs;
            if (list->isVisible() && list->minimumWidth() < ContentView::noteListMinimumWidth &&
                sidebar->isVisible() &&
                sidebar->minimumWidth() >
                    std::max(ContentView::sidebarFloorWidth, sidebar->minimumSizeHint().width()))
                found << u"the list narrowed before the sidebar"_qs;
            return found;
        };
        const auto check = [&] {
            QTRY_VERIFY2(cut().isEmpty(), qPrintable(cut().join(u", "_qs) + u"; "_qs + widths()));
            QTRY_VERIFY2(overlaps().isEmpty(), qPrintable(overlaps().join(u", "_qs)));
            QTRY_VERIFY2(outOfOrder().isEmpty(),
                         qPrintable(outOfOrder().join(u", "_qs) + u"; "_qs + widths()));
            // The window, its minimum included, stays within the screen's
            // room.
            const QSize room = WindowFitter::room(f.window.get());
            QVERIFY2(f.window->width() <= room.width() && f.window->height() <= room.height(),
                     qPrintable(u"%1x%2 in %3x%4"_qs.arg(f.window->width())
                                    .arg(f.window->height())
                                    .arg(room.width())
                                    .arg(room.height())));
            QVERIFY(f.window->minimumSize().width() <= room.width());
            QVERIFY(f.window->minimumSize().height() <= room.height());
            QVERIFY2(screen->availableGeometry().contains(f.window->frameGeometry()),
                     qPrintable(u"%1,%2 %3x%4 on %5,%6 %7x%8, minimum %9"_qs
                                    .arg(f.window->frameGeometry().x())
                                    .arg(f.window->frameGeometry().y())
                                    .arg(f.window->frameGeometry().width())
                                    .arg(f.window->frameGeometry().height())
                                    .arg(screen->availableGeometry().x())
                                    .arg(screen->availableGeometry().y())
                                    .arg(screen->availableGeometry().width())
                                    .arg(screen->availableGeometry().height())
                                    .arg(f.window->layout()->totalMinimumSize().height())));
            // Never under half a readable width, nor the panel and the
            // preview under their floors.
            QVERIFY2(text->width() >= text->widthForColumns(MarkdownTextView::readableColumns / 2),
                     qPrintable(widths()));
            if (f.panel->isVisible())
                QVERIFY2(f.panel->width() >= EditorView::assistantFloorWidth, qPrintable(widths()));
            if (split && split->preview()->isVisible())
                QVERIFY2(split->preview()->width() >= SplitEditorView::floorPaneWidth,
                         qPrintable(widths()));
        };

        // Without the assistant, then with it.
        check();
        if (QTest::currentTestFailed())
            return;
        f.state.setAIAssistantVisible(true);
        QTRY_VERIFY(f.panel->isVisible());
        check();
        if (QTest::currentTestFailed())
            return;

        // Closed again, the assistant gives its room back: where the screen
        // holds the other columns at their full minimums, they have them
        // again, and a folded preview is back.
        f.state.setAIAssistantVisible(false);
        QTRY_VERIFY(!f.panel->isVisible());
        check();
        if (WindowFitter::room(f.window.get()).width() > 1000) {
            QTRY_COMPARE(sidebar->minimumWidth(),
                         std::max(ContentView::sidebarMinimumWidth,
                                  sidebar->minimumSizeHint().width()));
            QCOMPARE(list->minimumWidth(), std::max(ContentView::noteListMinimumWidth,
                                                    list->minimumSizeHint().width()));
            if (split)
                QTRY_VERIFY(split->preview()->isVisible());
        }
    }

    // A window narrowed and moved to the screen's right edge grows as the
    // assistant opens: it grows into the screen, not past its edge.
    void growingForTheAssistantStaysOnTheScreen()
    {
        QScreen *screen = QGuiApplication::screens().at(0);
        Fixture f(screen, u"pl"_qs, false);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_VERIFY(f.editor->findChild<SplitEditorView *>());
        const QRect available = screen->availableGeometry();
        f.window->resize(MainWindow::minimumWidth, f.window->height());
        QTRY_COMPARE(f.window->width(), f.window->minimumSize().width());
        f.window->move(available.right() + 1 - f.window->frameGeometry().width(),
                       available.top() + 40);
        QTRY_COMPARE(f.window->frameGeometry().right(), available.right());
        const int narrow = f.window->width();

        f.state.setAIAssistantVisible(true);
        QTRY_VERIFY(f.window->width() > narrow);
        QTRY_VERIFY2(available.contains(f.window->frameGeometry()),
                     qPrintable(u"%1..%2 on a screen to %3"_qs.arg(f.window->frameGeometry().left())
                                    .arg(f.window->frameGeometry().right())
                                    .arg(available.right())));
    }

private:
    WindowFitter m_fitter;
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Screens as users have them; the later ones stand apart, so that a
    // window opened at its default size lies on its own screen only.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QF_FIXTURES_DIR "/screens/small.json");
    QApplication app(argc, argv);
    MainWindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowfit.moc"
