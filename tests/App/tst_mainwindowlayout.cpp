// qf-test-labels: gui webengine
#include "App/Views/ContentView.h"
#include "App/Views/MainWindow.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/EditorView.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Editor/Views/SplitEditorView.h"
#include "MainWindowGround.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/Views/PreviewView.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Support/TemporarySettings.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The main window with the real editor (split mode, a note open) between
// two stand-in side columns, and a stand-in assistant panel.
struct Fixture : MainWindowGround
{
    ReaderWindowController reader{themeManager};
    EditorViewModel editorModel{themeManager, temporarySettings.settings(), notifications,
                                store.db()};
    EditorView *editor = new EditorView(editorModel, state, notifications, themeManager, reader);
    QWidget *assistant = new QWidget;
    std::unique_ptr<MainWindow> window;

    Fixture()
    {
        EditorScreenRules::followSelection(editorModel, state);
        editor->setAssistantPanel(assistant);
        window = std::make_unique<MainWindow>(state, notifications, commands, themeManager, nullptr,
                                              MainWindowColumns{nullptr, nullptr, editor});
        const NoteEntity entity = store.insertNote(u"Note"_qs, u"# Note\n\nBody"_qs);
        const Note note = *NoteRepository(store.db()).fetchByID(entity.id);
        state.setEditorMode(EditorMode::split);
        state.setSelectedNoteID(note.id);
        state.setSelectedNote(note);
    }

    SplitEditorView *split() const { return editor->findChild<SplitEditorView *>(); }
    ContentView *content() const { return window->contentView(); }

    // Each pane's place in the window.
    QList<QPair<QString, QRect>> panes() const
    {
        QList<QPair<QString, QRect>> result;
        const auto add = [&](const QString &name, QWidget *widget) {
            if (widget && widget->isVisible())
                result.append(
                    {name, QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size())});
        };
        add(u"sidebar"_qs, content()->sidebarColumn());
        add(u"list"_qs, content()->noteListColumn());
        add(u"source"_qs, split()->textView());
        add(u"preview"_qs, split()->preview());
        add(u"assistant"_qs, assistant);
        return result;
    }
};

QString describe(const QList<QPair<QString, QRect>> &panes)
{
    QStringList parts;
    for (const auto &[name, rect] : panes)
        parts << u"%1 x=%2 w=%3"_qs.arg(name).arg(rect.x()).arg(rect.width());
    return parts.join(u", "_qs);
}

} // namespace

// How the window's columns share its width: nothing overlaps at any size
// the window allows, and space goes and comes back in a sensible order.
class MainWindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void noPaneOverlapsAnother_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("assistantOpen");
        QTest::newRow("minimum 900x600") << QSize(900, 600) << false;
        QTest::newRow("default 1200x800, assistant open") << QSize(1200, 800) << true;
        QTest::newRow("minimum 900x600, assistant open") << QSize(900, 600) << true;
        QTest::newRow("1600x1000, assistant open") << QSize(1600, 1000) << true;
    }
    void noPaneOverlapsAnother()
    {
        QFETCH(QSize, size);
        QFETCH(bool, assistantOpen);
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_VERIFY(f.split());
        f.state.setAIAssistantVisible(assistantOpen);
        f.window->resize(size);
        QTRY_VERIFY(f.assistant->isVisible() == assistantOpen);

        // Once the window has settled (it grows where the open columns need
        // more than asked), every pane lies inside it, none over another.
        const auto apart = [&f] {
            const QList<QPair<QString, QRect>> panes = f.panes();
            for (int i = 0; i < panes.size(); ++i) {
                if (!f.window->rect().contains(panes[i].second))
                    return false;
                for (int j = i + 1; j < panes.size(); ++j) {
                    if (panes[i].second.intersects(panes[j].second))
                        return false;
                }
            }
            return true;
        };
        QTRY_VERIFY2(apart(), qPrintable(describe(f.panes())));
        QVERIFY(f.window->width() >= size.width());
        QVERIFY(f.window->width() >= f.window->minimumSize().width());
        const QList<QPair<QString, QRect>> panes = f.panes();
        QCOMPARE(panes.size(), assistantOpen ? 5 : 4);
        QVERIFY2(f.split()->textView()->width() >= SplitEditorView::minimumPaneWidth,
                 qPrintable(describe(panes)));
        QVERIFY2(f.split()->preview()->width() >= SplitEditorView::minimumPaneWidth,
                 qPrintable(describe(panes)));
        QVERIFY(f.content()->sidebarColumn()->width() >= ContentView::sidebarMinimumWidth);
        QVERIFY(f.content()->noteListColumn()->width() >= ContentView::noteListMinimumWidth);
        if (assistantOpen)
            QVERIFY(f.assistant->width() >= EditorView::assistantMinimumWidth);
    }

    // The window shrinks: the list, the sidebar and the assistant give their
    // room back before the note's panes do; it grows: the two panes share
    // the new width.
    void spaceGoesAndComesInOrder()
    {
        Fixture f;
        f.window->resize(1600, 1000);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_VERIFY(f.split());
        f.state.setAIAssistantVisible(true);
        QTRY_VERIFY(f.assistant->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(f.assistant->width(), EditorView::assistantIdealWidth);
        QWidget *source = f.split()->textView();
        QWidget *preview = f.split()->preview();
        QVERIFY2(qAbs(source->width() - preview->width()) <= 2, qPrintable(describe(f.panes())));

        const int sourceBefore = source->width();
        const int previewBefore = preview->width();
        // 1600 → 1500: the list and the sidebar give theirs first.
        f.window->resize(1500, 1000);
        QTRY_COMPARE(f.window->width(), 1500);
        QCOMPARE(f.content()->noteListColumn()->width(), ContentView::noteListMinimumWidth);
        QCOMPARE(f.content()->sidebarColumn()->width(), ContentView::sidebarMinimumWidth);
        QCOMPARE(f.assistant->width(), EditorView::assistantIdealWidth);
        QCOMPARE(source->width(), sourceBefore);
        QCOMPARE(preview->width(), previewBefore);
        // 1500 → 1400: then the assistant, down to its minimum, then the
        // panes, evenly.
        f.window->resize(1400, 1000);
        QTRY_COMPARE(f.window->width(), 1400);
        QCOMPARE(f.assistant->width(), EditorView::assistantMinimumWidth);
        const int panesLost = sourceBefore + previewBefore - source->width() - preview->width();
        QCOMPARE(panesLost,
                 100 - (EditorView::assistantIdealWidth - EditorView::assistantMinimumWidth));
        QVERIFY2(qAbs(source->width() - preview->width()) <= 2, qPrintable(describe(f.panes())));

        // Growing: both panes take half of the new width.
        const int sourceNarrow = source->width();
        const int previewNarrow = preview->width();
        f.window->resize(1800, 1000);
        QTRY_COMPARE(f.window->width(), 1800);
        QVERIFY2(qAbs((source->width() - sourceNarrow) - (preview->width() - previewNarrow)) <= 2,
                 qPrintable(describe(f.panes())));
        QCOMPARE(source->width() + preview->width() - sourceNarrow - previewNarrow, 400);
    }
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A screen with room for every layout tried here: the window's minimum
    // then follows its columns, not the edge of the screen.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QF_FIXTURES_DIR "/screens/wide.json");
    QApplication app(argc, argv);
    MainWindowLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowlayout.moc"
