// qf-test-labels: gui webengine
#include "App/Views/ContentView.h"
#include "App/Views/MainWindow.h"
#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/AIEditorActions.h"
#include "Assistant/Support/ScriptedProvider.h"
#include "Assistant/Views/AIAssistantPanelView.h"
#include "Base/Views/WindowFitter.h"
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

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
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

// The main window as the program builds it on one screen: the real editor
// in split mode with a note open and the real assistant's panel beside it
// (with or without a key), stand-ins for the side columns.
struct Fixture : MainWindowGround
{
    ReaderWindowController reader{themeManager};
    ScriptedProviderFactory providers;
    NoEditor noEditor;
    std::unique_ptr<AIAssistantViewModel> assistant;
    EditorView *editor = nullptr;
    AIAssistantPanelView *panel = nullptr;
    std::unique_ptr<MainWindow> window;

    Fixture(QScreen *screen, const QString &language, bool withKey)
    {
        temporarySettings.settings().setAppLanguage(language);
        if (withKey)
            providers.keys.insert(AIProviderType::claude, u"sk-ant"_qs);
        assistant = std::make_unique<AIAssistantViewModel>(temporarySettings.settings(), providers);
        editor = new EditorView(state, notifications, themeManager, temporarySettings.settings(),
                                store.db(), reader);
        panel = new AIAssistantPanelView(*assistant, &noEditor);
        editor->setAssistantPanel(panel);
        window = std::make_unique<MainWindow>(state, notifications, commands, themeManager, nullptr,
                                              MainWindowColumns{nullptr, nullptr, editor});
        window->setScreen(screen);
        window->move(screen->availableGeometry().topLeft() + QPoint(20, 40));
        const NoteEntity entity = store.insertNote(u"Note"_qs, u"# Note\n\nBody"_qs);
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

// The main window with the assistant open on small screens and at large
// scale factors: the window stays within the screen, and the assistant's
// panel, whose controls take their width from the other columns, lies
// whole inside it.
class MainWindowFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QCOMPARE(QGuiApplication::screens().size(), 4);
        qApp->installEventFilter(&m_fitter);
    }

    void assistantOpenFitsTheScreen_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<int>("modeValue");
        // The screens are given in logical pixels: a 1600x1000 screen at
        // scale 2 holds 800x500 of them.
        for (const char *screen : {"1600x1000 at 1", "1600x1000 at 1.5", "1600x1000 at 2",
                                   "900x600 at 1"}) {
            QTest::addRow("%s, Polish, no key, split", screen)
                << QString::fromLatin1(screen) << u"pl"_qs << false << int(EditorMode::split);
            QTest::addRow("%s, English, a key, split", screen)
                << QString::fromLatin1(screen) << u"en"_qs << true << int(EditorMode::split);
            QTest::addRow("%s, Polish, a key, editor only", screen)
                << QString::fromLatin1(screen) << u"pl"_qs << true << int(EditorMode::editor);
        }
    }
    void assistantOpenFitsTheScreen()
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
        f.state.setAIAssistantVisible(true);
        QTRY_VERIFY(f.panel->isVisible());
        const SplitEditorView *split = f.editor->findChild<SplitEditorView *>();
        QCOMPARE(split != nullptr, mode == EditorMode::split);
        MarkdownTextView *text = f.editor->findChild<MarkdownTextView *>();

        // What a user must reach in the panel, by its state.
        QStringList controls{u"closePanelButton"_qs, u"chatTab"_qs, u"quickActionsTab"_qs,
                             u"providerPicker"_qs, u"modelPicker"_qs};
        controls << (withKey ? QStringList{u"chatInput"_qs, u"sendButton"_qs}
                             : QStringList{u"keyHintSettingsButton"_qs, u"openSettingsButton"_qs});
        const auto unreachable = [&f, &controls] {
            QStringList found;
            for (const QString &name : std::as_const(controls)) {
                auto *control = f.panel->findChild<QWidget *>(name);
                if (!control || !control->isVisible() ||
                    !f.window->rect().contains(f.inWindow(control)))
                    found << name;
                // A labelled button shows its whole label.
                else if (auto *button = qobject_cast<QAbstractButton *>(control);
                         button && !button->text().isEmpty() &&
                         button->width() < button->minimumSizeHint().width())
                    found << name + u" (label cut)"_qs;
            }
            return found;
        };
        // The columns shown side by side, none over another.
        const auto overlaps = [&] {
            QList<QWidget *> panes{f.window->contentView()->sidebarColumn(),
                                   f.window->contentView()->noteListColumn(), text};
            if (split && split->preview()->isVisible())
                panes << split->preview();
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
        QTRY_VERIFY2(unreachable().isEmpty(), qPrintable(unreachable().join(u", "_qs)));
        QTRY_VERIFY2(overlaps().isEmpty(), qPrintable(overlaps().join(u", "_qs)));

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
        QVERIFY(screen->availableGeometry().contains(f.window->frameGeometry()));

        // The note's text keeps a readable width (about 30 characters);
        // the other columns gave way for it, down to their floors at most:
        // the split mode's preview folded away rather than take it.
        const QString widths =
            u"sidebar %1, list %2, text %3, preview %4, assistant %5"_qs
                .arg(f.window->contentView()->sidebarColumn()->width())
                .arg(f.window->contentView()->noteListColumn()->width())
                .arg(text->width())
                .arg(split && split->preview()->isVisible() ? split->preview()->width() : 0)
                .arg(f.panel->width());
        QVERIFY2(text->width() >= text->widthForColumns(MarkdownTextView::readableColumns),
                 qPrintable(widths));
        QVERIFY2(f.panel->width() >= EditorView::assistantFloorWidth, qPrintable(widths));
        QVERIFY(f.window->contentView()->noteListColumn()->width() >=
                ContentView::noteListFloorWidth);
        if (split && split->preview()->isVisible())
            QVERIFY2(split->preview()->width() >= SplitEditorView::floorPaneWidth,
                     qPrintable(widths));
        // The assistant narrows only once the list is at its floor.
        if (f.panel->width() < EditorView::assistantMinimumWidth)
            QCOMPARE(f.window->contentView()->noteListColumn()->minimumWidth(),
                     ContentView::noteListFloorWidth);

        // Closed again, the assistant gives its room back: where the screen
        // holds the other columns at their full minimums, they have them
        // again, and a folded preview is back.
        f.state.setAIAssistantVisible(false);
        QTRY_VERIFY(!f.panel->isVisible());
        if (room.width() > 1000) {
            QTRY_COMPARE(f.window->contentView()->sidebarColumn()->minimumWidth(),
                         ContentView::sidebarMinimumWidth);
            QCOMPARE(f.window->contentView()->noteListColumn()->minimumWidth(),
                     ContentView::noteListMinimumWidth);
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
    // Four screens side by side, each as a user has it.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QF_FIXTURES_DIR "/screens/small.json");
    QApplication app(argc, argv);
    MainWindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowfit.moc"
