// The cost of one keystroke in the Markdown source editor in the middle and
// at the end of a 1 MB note, beside the same keystrokes in a 10 KB note of
// the same kind; and the longest time the window is held while typing "```"
// at the top of a 1 MB note turns every code block after it around.
//
// The middle is the start of a prose line halfway through the note. A
// keystroke is timed as the window lives it: the key event goes to the
// view with the edited line on screen, and the event loop then runs until it
// has nothing left to do (the deferred colouring, the repaint), all on the
// window's thread and counted in that thread's processor time. The note's
// text is handed on and held, as the editor model holds it: a reader of the
// view's document, which reads nothing until asked. The baselines
// hold the same text without colouring and are given the same key in the
// same run, the sides back to back and the order changed every time: a bare
// QPlainTextEdit (the floor for a view that lays out only the edited line:
// "to_bare_plain" is the editor's time over its time), a plain QTextEdit,
// which lays out every line after the edit, and the same QTextEdit with the
// editor's line spacing on every line ("spacing_ms" over the plain one).
// BM_KeystrokeInWindow does the same with the view bound to the editor model
// of a stored note, alone and in split mode. BM_OpenNote times opening a
// note until the editor has painted it with its visible lines coloured.
//
// Every figure is the window thread's processor time unless named "wall";
// "load" is the machine's one-minute load average at the end, since the
// machine may be shared.
#include "MixedNote.h"

#include "Base/Settings.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Highlighting/MarkdownHighlighter.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/MarkdownTextViewBinding.h"
#include "Editor/Views/SplitEditorView.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/PreviewViewCoordinator.h"
#include "Preview/Views/PreviewView.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Support/NoteSaverProbe.h"
#include "Support/NoteWriteQueueProbe.h"
#include "Support/PreviewViewCoordinatorProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr qsizetype largeNote = 1 << 20;
constexpr qsizetype smallNote = 10 * 1024;

// What the editor model holds of each reported text.
std::shared_ptr<const DocumentText> followedText;

std::unique_ptr<MarkdownTextView> openNote(qsizetype bytes)
{
    MarkdownTextViewFields fields;
    fields.text = mixedNote(bytes);
    fields.onTextChanged = [](const std::shared_ptr<const DocumentText> &text) {
        followedText = text;
    };
    auto view = std::make_unique<MarkdownTextView>(fields);
    view->resize(900, 700);
    view->show();
    QApplication::processEvents();
    view->highlighter()->finishPendingWork();
    QApplication::processEvents();
    // The whole note laid out, so that the layout left over from opening it
    // is not billed to the first keystrokes.
    view->document()->pageCount();
    return view;
}

std::unique_ptr<QTextEdit> openPlain(qsizetype bytes, bool spaced = false)
{
    auto edit = std::make_unique<QTextEdit>();
    edit->setAcceptRichText(false);
    edit->setPlainText(mixedNote(bytes));
    if (spaced) {
        // Nothing of the editor but the line spacing it gives every line.
        QTextBlockFormat spacing;
        spacing.setLineHeight(MarkdownEditorStyle::fromTheme(Theme::light()).lineSpacing,
                              QTextBlockFormat::LineDistanceHeight);
        QTextCursor all(edit->document());
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(spacing);
    }
    edit->resize(900, 700);
    edit->show();
    QApplication::processEvents();
    edit->document()->pageCount();
    return edit;
}

std::unique_ptr<QPlainTextEdit> openBarePlain(qsizetype bytes)
{
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setPlainText(mixedNote(bytes));
    edit->resize(900, 700);
    edit->show();
    QApplication::processEvents();
    return edit;
}

int keystrokePosition(QTextDocument *doc, bool atEnd)
{
    // The middle: the start of the first prose line from halfway through.
    // A line of other kinds could change what it is with the letter typed
    // before it (a heading that stops being one grows shorter, and the view
    // draws every line below it again), which is not the typing timed here.
    const int length = doc->characterCount() - 1;
    if (atEnd)
        return length;
    QTextBlock block = doc->findBlock(length / 2);
    while (block.isValid() && !block.text().startsWith(QLatin1String("Long prose")))
        block = block.next();
    return block.isValid() ? block.position() : doc->findBlock(length / 2).position();
}

// The processor time of this thread: other work on a busy machine does not
// count against either side of a pair.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double loadAverage()
{
    double load[1] = {};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Runs the event loop until nothing is left for it: the editor's colouring
// deferred to later turns done, then the turns that lay out and repaint.
void settle(const MarkdownTextView *view)
{
    QApplication::processEvents();
    while (view && view->highlighter()->hasPendingWork())
        QApplication::processEvents();
    QApplication::processEvents();
    QApplication::processEvents();
}

// Puts the caret at `position` with its line on screen, untimed.
template <typename Edit>
void placeCaret(Edit &edit, int position, const MarkdownTextView *view)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    settle(view);
}

void pressX(QWidget &edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&edit, &release);
}

// The timed part of a keystroke, one function for each side so that
// callgrind can count each alone, e.g.
//   valgrind --tool=callgrind --toggle-collect='*keystrokeInEditor*'
//     --toggle-collect='*keystrokeInPlain*' bench_highlighter
//     --benchmark_filter='BM_Keystroke/bytes:1048576/at_end:0'
// and callgrind_annotate --inclusive=yes for the two (keystrokeInSpaced for
// the third side, keystrokeInBarePlain for the fourth). Each leaves its own
// mark, so that the compiler does not fold the look-alikes into one.
std::array<int, 4> keystrokesBySide{};
__attribute__((noinline)) void keystrokeInEditor(QWidget &edit, const MarkdownTextView *view)
{
    ++keystrokesBySide[0];
    pressX(edit);
    settle(view);
}

__attribute__((noinline)) void keystrokeInPlain(QWidget &edit)
{
    ++keystrokesBySide[1];
    pressX(edit);
    settle(nullptr);
}

__attribute__((noinline)) void keystrokeInSpaced(QWidget &edit)
{
    ++keystrokesBySide[2];
    pressX(edit);
    settle(nullptr);
}

__attribute__((noinline)) void keystrokeInBarePlain(QWidget &edit)
{
    ++keystrokesBySide[3];
    pressX(edit);
    settle(nullptr);
}

// What one keystroke took: the thread's processor time and the wall time.
struct Spent
{
    double cpu = 0;
    double wall = 0;
    Spent &operator+=(const Spent &other)
    {
        cpu += other.cpu;
        wall += other.wall;
        return *this;
    }
};

enum class Side { editor, plain, spaced, barePlain };

// Takes the letter typed at `position` out again.
template <typename Edit>
void takeBack(Edit &edit, int position, const MarkdownTextView *view)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(position + 1);
    cursor.deletePreviousChar();
    settle(view);
}

// Types "x" at the caret as a user would and lets the event loop finish;
// returns the time this took. The letter is taken out again afterwards,
// untimed.
template <typename Edit>
Spent typeKey(Edit &edit, int position, const MarkdownTextView *view, Side side)
{
    placeCaret(edit, position, view);
    const double cpuStart = threadSeconds();
    const double wallStart = wallSeconds();
    switch (side) {
    case Side::editor:
        keystrokeInEditor(edit, view);
        break;
    case Side::plain:
        keystrokeInPlain(edit);
        break;
    case Side::spaced:
        keystrokeInSpaced(edit);
        break;
    case Side::barePlain:
        keystrokeInBarePlain(edit);
        break;
    }
    const Spent spent{threadSeconds() - cpuStart, wallSeconds() - wallStart};
    takeBack(edit, position, view);
    return spent;
}

// A keystroke left out of every figure (and of callgrind's counts): a
// note's first edit makes room for the text to grow, and steady typing is
// what is timed.
template <typename Edit>
void typeUntimed(Edit &edit, int position, const MarkdownTextView *view)
{
    placeCaret(edit, position, view);
    pressX(edit);
    settle(view);
    takeBack(edit, position, view);
}

// state.range(0): note size; state.range(1): 0 middle, 1 end. Four
// sides take turns, the one going first moving on every time: the editor,
// the bare QPlainTextEdit, the plain QTextEdit, and the plain QTextEdit with
// the editor's line spacing on every line: its excess over the plain one
// ("spacing_ms") is Qt's full layout honouring the spacing on every line it
// passes.
void BM_Keystroke(benchmark::State &state)
{
    const auto view = openNote(state.range(0));
    const auto bare = openBarePlain(state.range(0));
    const auto plain = openPlain(state.range(0));
    const auto spaced = openPlain(state.range(0), true);
    const bool atEnd = state.range(1) == 1;
    const int position = keystrokePosition(view->document(), atEnd);
    const int barePosition = keystrokePosition(bare->document(), atEnd);
    const int plainPosition = keystrokePosition(plain->document(), atEnd);
    const int spacedPosition = keystrokePosition(spaced->document(), atEnd);
    typeUntimed(*view, position, view.get());
    typeUntimed(*bare, barePosition, nullptr);
    typeUntimed(*plain, plainPosition, nullptr);
    typeUntimed(*spaced, spacedPosition, nullptr);
    std::array<Spent, 4> spent{};
    int first = 0;
    for (auto _ : state) {
        Spent one;
        for (int turn = 0; turn < 4; ++turn) {
            switch ((first + turn) % 4) {
            case 0:
                one = typeKey(*view, position, view.get(), Side::editor);
                spent[0] += one;
                break;
            case 1:
                spent[1] += typeKey(*bare, barePosition, nullptr, Side::barePlain);
                break;
            case 2:
                spent[2] += typeKey(*plain, plainPosition, nullptr, Side::plain);
                break;
            default:
                spent[3] += typeKey(*spaced, spacedPosition, nullptr, Side::spaced);
                break;
            }
        }
        first = (first + 1) % 4;
        state.SetIterationTime(one.cpu);
    }
    const double iterations = double(state.iterations());
    state.counters["wall_ms"] = spent[0].wall / iterations * 1e3;
    state.counters["bare_plain_ms"] = spent[1].cpu / iterations * 1e3;
    state.counters["bare_plain_wall_ms"] = spent[1].wall / iterations * 1e3;
    state.counters["to_bare_plain"] = spent[0].cpu / spent[1].cpu;
    state.counters["to_bare_plain_wall"] = spent[0].wall / spent[1].wall;
    state.counters["plain_ms"] = spent[2].cpu / iterations * 1e3;
    state.counters["beyond_plain_ms"] = (spent[0].cpu - spent[2].cpu) / iterations * 1e3;
    state.counters["spacing_ms"] = (spent[3].cpu - spent[2].cpu) / iterations * 1e3;
    state.counters["pending_after_keystroke"] = view->highlighter()->hasPendingWork() ? 1 : 0;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{smallNote, largeNote}, {0, 1}})
    ->ArgNames({"bytes", "at_end"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Notes the first paint of a viewport, and the first one that shows its top
// visible line coloured (at once for views without colouring).
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget &viewport, std::function<bool()> coloured)
        : m_coloured(std::move(coloured))
    {
        viewport.installEventFilter(this);
    }

    bool paintedColoured() const { return m_paintedColoured; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (!m_coloured || m_coloured()))
            m_paintedColoured = true;
        return false;
    }

private:
    std::function<bool()> m_coloured;
    bool m_paintedColoured = false;
};

// Shows a made but hidden view and runs the event loop until it has painted
// (coloured, when `coloured` is given); the time from making it to there.
template <typename View>
Spent openUntilPainted(const std::function<std::unique_ptr<View>()> &make,
                       const std::function<bool(View &)> &coloured)
{
    const double cpuStart = threadSeconds();
    const double wallStart = wallSeconds();
    std::unique_ptr<View> view = make();
    View *shown = view.get();
    PaintWatch watch(*view->viewport(),
                     coloured
                         ? std::function<bool()>([&coloured, shown] { return coloured(*shown); })
                         : std::function<bool()>());
    view->resize(900, 700);
    view->show();
    while (!watch.paintedColoured())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const Spent spent{threadSeconds() - cpuStart, wallSeconds() - wallStart};
    view.reset();
    QApplication::processEvents();
    return spent;
}

// Opening a 1 MB note: the editor made with the note's text, shown, and run
// until it has painted the note with the top visible line coloured. Beside
// it in the same run, back to back in turns, the floors of the two Qt views
// showing the same text without colouring: a bare QPlainTextEdit and a bare
// QTextEdit.
void BM_OpenNote(benchmark::State &state)
{
    const QString text = mixedNote(largeNote);
    const std::function<std::unique_ptr<MarkdownTextView>()> makeEditor = [&text] {
        MarkdownTextViewFields fields;
        fields.text = text;
        fields.onTextChanged = [](const std::shared_ptr<const DocumentText> &changed) {
            followedText = changed;
        };
        return std::make_unique<MarkdownTextView>(fields);
    };
    const std::function<bool(MarkdownTextView &)> editorColoured = [](MarkdownTextView &view) {
        return !view.cursorForPosition(QPoint(0, 0)).block().layout()->formats().isEmpty();
    };
    const std::function<std::unique_ptr<QPlainTextEdit>()> makeBare = [&text] {
        auto edit = std::make_unique<QPlainTextEdit>();
        edit->setPlainText(text);
        return edit;
    };
    const std::function<std::unique_ptr<QTextEdit>()> makePlain = [&text] {
        auto edit = std::make_unique<QTextEdit>();
        edit->setAcceptRichText(false);
        edit->setPlainText(text);
        return edit;
    };
    std::array<Spent, 3> spent{};
    int first = 0;
    for (auto _ : state) {
        Spent one;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((first + turn) % 3) {
            case 0:
                one = openUntilPainted(makeEditor, editorColoured);
                spent[0] += one;
                break;
            case 1:
                spent[1] += openUntilPainted(makeBare, {});
                break;
            default:
                spent[2] += openUntilPainted(makePlain, {});
                break;
            }
        }
        first = (first + 1) % 3;
        state.SetIterationTime(one.cpu);
    }
    const double iterations = double(state.iterations());
    state.counters["wall_ms"] = spent[0].wall / iterations * 1e3;
    state.counters["bare_plain_ms"] = spent[1].cpu / iterations * 1e3;
    state.counters["bare_plain_wall_ms"] = spent[1].wall / iterations * 1e3;
    state.counters["bare_textedit_ms"] = spent[2].cpu / iterations * 1e3;
    state.counters["bare_textedit_wall_ms"] = spent[2].wall / iterations * 1e3;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_OpenNote)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

// The editor as the window holds it: the text view bound to the editor
// model of a stored 1 MB note, alone (editor mode) or beside the live
// preview (split mode, the default), so that every keystroke also runs what
// the model and the panes do with it. The pause's render and save are left
// out (bench_editor times them); the baseline is the plain QTextEdit again.
struct EditorWindow
{
    QTemporaryDir dir;
    PersistenceController store{dir.filePath(QStringLiteral("qelFolian.sqlite"))};
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    ThemeManager themes{dir.filePath(QStringLiteral("Themes")), settings, [] { return false; }};
    AppNotifications notifications;
    EditorViewModel model{themes, settings, notifications, store.viewContext()};
    std::unique_ptr<QWidget> window;
    MarkdownTextView *view = nullptr;

    explicit EditorWindow(bool split)
    {
        NoteEntity entity;
        entity.id = QUuid::createUuid();
        entity.title = QStringLiteral("Note");
        entity.createdAt = QDateTime::currentDateTimeUtc();
        entity.modifiedAt = entity.createdAt;
        entity.content = mixedNote(largeNote);
        entity.insert(store.viewContext());
        model.load(*NoteRepository(store.viewContext()).fetchByID(entity.id));
        if (split) {
            auto splitView = std::make_unique<SplitEditorView>(model);
            view = splitView->textView();
            PreviewView *preview = splitView->preview();
            window = std::move(splitView);
            window->resize(1800, 700);
            window->show();
            while (!PreviewViewCoordinatorProbe::initialLoadDone(*preview->coordinator()))
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            auto text = std::make_unique<MarkdownTextView>();
            new MarkdownTextViewBinding(*text, model, nullptr);
            view = text.get();
            window = std::move(text);
            window->resize(900, 700);
            window->show();
        }
        QApplication::processEvents();
        view->highlighter()->finishPendingWork();
        QApplication::processEvents();
        view->document()->pageCount();
    }
};

// The plain baseline of split mode: a QTextEdit beside a web view showing
// the same page, in one window as wide as the split editor and with a pane
// as wide as the editor's, so that both sides pay for a window that holds a
// web view (Qt composes such a window anew at each repaint).
struct PlainBesidePage
{
    QSplitter window{Qt::Horizontal};
    QTextEdit *edit = new QTextEdit;
    QWebEngineView *page = new QWebEngineView;

    PlainBesidePage(const QString &html, const QString &pageFile, const QWidget &like,
                    const MarkdownTextView &pane)
    {
        edit->setAcceptRichText(false);
        edit->setPlainText(mixedNote(largeNote));
        window.addWidget(edit);
        window.addWidget(page);
        bool loaded = false;
        const QMetaObject::Connection done =
            QObject::connect(page, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
        // From a file: the page is larger than setHtml() takes.
        QFile file(pageFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(html.toUtf8());
        file.close();
        page->load(QUrl::fromLocalFile(pageFile));
        window.resize(like.size());
        window.show();
        window.setSizes({pane.width(), like.width() - pane.width()});
        while (!loaded)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(done);
        QApplication::processEvents();
        edit->document()->pageCount();
    }
};

// state.range(0): 0 editor mode, 1 split mode.
void BM_KeystrokeInWindow(benchmark::State &state)
{
    const bool split = state.range(0) == 1;
    EditorWindow editor(split);
    MarkdownTextView *view = editor.view;
    std::unique_ptr<QTextEdit> alone;
    std::unique_ptr<PlainBesidePage> besidePage;
    if (split) {
        besidePage = std::make_unique<PlainBesidePage>(
            editor.model.htmlPreview(), editor.dir.filePath(QStringLiteral("page.html")),
            *editor.window, *view);
    } else {
        // As large as the editor, so that both lay out lines of one width.
        alone = openPlain(largeNote);
        alone->resize(view->size());
        QApplication::processEvents();
        alone->document()->pageCount();
    }
    QTextEdit *const plain = split ? besidePage->edit : alone.get();
    const int position = keystrokePosition(view->document(), false);
    const int plainPosition = keystrokePosition(plain->document(), false);
    typeUntimed(*view, position, view);
    typeUntimed(*plain, plainPosition, nullptr);
    editor.model.renderPreview();
    editor.model.saveBeforeLeaving();
    NoteWriteQueueProbe::finish(NoteSaverProbe::writes(editor.model.saver()));
    Spent ours;
    Spent theirs;
    bool oursFirst = true;
    for (auto _ : state) {
        Spent one;
        if (oursFirst) {
            one = typeKey(*view, position, view, Side::editor);
            theirs += typeKey(*plain, plainPosition, nullptr, Side::plain);
        } else {
            theirs += typeKey(*plain, plainPosition, nullptr, Side::plain);
            one = typeKey(*view, position, view, Side::editor);
        }
        oursFirst = !oursFirst;
        ours += one;
        state.SetIterationTime(one.cpu);
        // The pause's render and save, untimed, so that they never fall
        // into a timed keystroke on a slow turn (under valgrind they would
        // at every key: count those runs without EditorViewModel's timer);
        // then the preview is given time to take in the new body, so that
        // its replies do not land in the next keystroke either.
        state.PauseTiming();
        editor.model.renderPreview();
        editor.model.saveBeforeLeaving();
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(editor.model.saver()));
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["wall_ms"] = ours.wall / iterations * 1e3;
    state.counters["plain_ms"] = theirs.cpu / iterations * 1e3;
    state.counters["beyond_plain_ms"] = (ours.cpu - theirs.cpu) / iterations * 1e3;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_KeystrokeInWindow)
    ->ArgsProduct({{0, 1}})
    ->ArgNames({"split"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The colouring alone: the same keystrokes in a bare document with the
// highlighter, without a view, its layout or the text handed on. The
// document has a layout (the highlighter hears of changes through it) but
// no page to lay out on, as a QTextEdit's document before it is shown: Qt
// then lays nothing out, and its pass over every line after the change,
// which BM_Keystroke's plain side shows, stays out of this figure.
void BM_KeystrokeColouringOnly(benchmark::State &state)
{
    QTextDocument doc;
    doc.documentLayout();
    doc.setPageSize(QSizeF(0, 0));
    MarkdownHighlighter highlighter(doc, MarkdownEditorStyle::fromTheme(Theme::light()));
    doc.setPlainText(mixedNote(state.range(0)));
    highlighter.finishPendingWork();
    const int position = keystrokePosition(&doc, state.range(1) == 1);
    QTextCursor cursor(&doc);
    for (auto _ : state) {
        cursor.setPosition(position);
        cursor.insertText(QStringLiteral("x"));
        state.PauseTiming();
        cursor.deletePreviousChar();
        highlighter.finishPendingWork();
        state.ResumeTiming();
    }
    // The coloured runs on the typed-in line: the colouring did run.
    state.counters["runs_on_line"] = double(doc.findBlock(position).layout()->formats().size());
}
BENCHMARK(BM_KeystrokeColouringOnly)
    ->ArgsProduct({{smallNote, largeNote}, {0, 1}})
    ->ArgNames({"bytes", "at_end"})
    ->Unit(benchmark::kMillisecond);

// Types "```" at the top of a 1 MB note and runs the event loop until every
// line is coloured again; reports the longest single step (a keystroke or
// one turn of the event loop) and the time until all colours are right.
void BM_FenceAtTop(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto view = openNote(largeNote);
        state.ResumeTiming();
        QElapsedTimer total;
        total.start();
        qint64 longest = 0;
        QTextCursor cursor(view->document());
        for (const char *typed : {"`", "`", "`", "\n"}) {
            QElapsedTimer step;
            step.start();
            cursor.setPosition(*typed == '\n' ? 3 : 0);
            cursor.insertText(QString::fromLatin1(typed));
            QApplication::processEvents();
            longest = std::max(longest, step.nsecsElapsed());
        }
        while (view->highlighter()->hasPendingWork()) {
            QElapsedTimer step;
            step.start();
            QApplication::processEvents();
            longest = std::max(longest, step.nsecsElapsed());
        }
        state.counters["longest_step_ms"] = double(longest) / 1e6;
        state.counters["all_coloured_ms"] = double(total.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_FenceAtTop)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FenceAtTopPlainTextEdit(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto edit = openPlain(largeNote);
        state.ResumeTiming();
        qint64 longest = 0;
        QTextCursor cursor(edit->document());
        for (const char *typed : {"`", "`", "`", "\n"}) {
            QElapsedTimer step;
            step.start();
            cursor.setPosition(*typed == '\n' ? 3 : 0);
            cursor.insertText(QString::fromLatin1(typed));
            QApplication::processEvents();
            longest = std::max(longest, step.nsecsElapsed());
        }
        state.counters["longest_step_ms"] = double(longest) / 1e6;
    }
}
BENCHMARK(BM_FenceAtTopPlainTextEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
