// The cost of one keystroke in the Markdown source editor in the middle and
// at the end of a 1 MB note, beside the same keystrokes in a 10 KB note of
// the same kind; and the longest time the window is held while typing "```"
// at the top of a 1 MB note turns every code block after it around.
//
// A keystroke is timed as the window lives it: the key event goes to the
// view with the edited line on screen, and the event loop then runs until it
// has nothing left to do (the deferred colouring, the repaint), all on the
// window's thread and counted in that thread's processor time. The note's
// text is handed on and kept, as the editor model keeps it. The baseline is
// a plain QTextEdit holding the same text, without colouring, given the same
// key in the same run: the pairs run back to back, the order swapped every
// time, and "beyond_plain_ms" is what the editor adds to the layout's own
// work.
#include "MixedNote.h"

#include "Editor/Highlighting/MarkdownHighlighter.h"
#include "Editor/Views/MarkdownTextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

constexpr qsizetype largeNote = 1 << 20;
constexpr qsizetype smallNote = 10 * 1024;

// What the editor model keeps of each reported text.
QString keptText;

std::unique_ptr<MarkdownTextView> openNote(qsizetype bytes)
{
    MarkdownTextViewFields fields;
    fields.text = mixedNote(bytes);
    fields.onTextChanged = [](const QString &text) { keptText = text; };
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

std::unique_ptr<QTextEdit> openPlain(qsizetype bytes)
{
    auto edit = std::make_unique<QTextEdit>();
    edit->setAcceptRichText(false);
    edit->setPlainText(mixedNote(bytes));
    edit->resize(900, 700);
    edit->show();
    QApplication::processEvents();
    edit->document()->pageCount();
    return edit;
}

int keystrokePosition(QTextDocument *doc, bool atEnd)
{
    // The middle: the start of a prose line halfway through.
    const int length = doc->characterCount() - 1;
    return atEnd ? length : doc->findBlock(length / 2).position();
}

// The processor time of this thread: other work on a busy machine does not
// count against either side of a pair.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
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
void placeCaret(QTextEdit &edit, int position, const MarkdownTextView *view)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    settle(view);
}

void pressX(QTextEdit &edit)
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
// and callgrind_annotate --inclusive=yes for the two.
__attribute__((noinline)) void keystrokeInEditor(QTextEdit &edit, const MarkdownTextView *view)
{
    pressX(edit);
    settle(view);
}

__attribute__((noinline)) void keystrokeInPlain(QTextEdit &edit)
{
    pressX(edit);
    settle(nullptr);
}

// Types "x" at the caret as a user would and lets the event loop finish;
// returns the thread's processor time this took. The letter is taken out
// again afterwards, untimed.
double typeKey(QTextEdit &edit, int position, const MarkdownTextView *view)
{
    placeCaret(edit, position, view);
    const double start = threadSeconds();
    if (view)
        keystrokeInEditor(edit, view);
    else
        keystrokeInPlain(edit);
    const double spent = threadSeconds() - start;
    QTextCursor cursor(edit.document());
    cursor.setPosition(position + 1);
    cursor.deletePreviousChar();
    settle(view);
    return spent;
}

// state.range(0): note size; state.range(1): 0 middle, 1 end.
void BM_Keystroke(benchmark::State &state)
{
    const auto view = openNote(state.range(0));
    const auto plain = openPlain(state.range(0));
    const bool atEnd = state.range(1) == 1;
    const int position = keystrokePosition(view->document(), atEnd);
    const int plainPosition = keystrokePosition(plain->document(), atEnd);
    double ours = 0;
    double theirs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double one = 0;
        if (oursFirst) {
            one = typeKey(*view, position, view.get());
            theirs += typeKey(*plain, plainPosition, nullptr);
        } else {
            theirs += typeKey(*plain, plainPosition, nullptr);
            one = typeKey(*view, position, view.get());
        }
        oursFirst = !oursFirst;
        ours += one;
        state.SetIterationTime(one);
    }
    const double iterations = double(state.iterations());
    state.counters["plain_ms"] = theirs / iterations * 1e3;
    state.counters["beyond_plain_ms"] = (ours - theirs) / iterations * 1e3;
    state.counters["pending_after_keystroke"] = view->highlighter()->hasPendingWork() ? 1 : 0;
}
BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{smallNote, largeNote}, {0, 1}})
    ->ArgNames({"bytes", "at_end"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The colouring alone: the same keystrokes in a bare document with the
// highlighter, without a view, its layout or the text handed on.
void BM_KeystrokeColouringOnly(benchmark::State &state)
{
    QTextDocument doc;
    doc.documentLayout();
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
