// The cost of one keystroke in the Markdown source editor (the character
// inserted, the note's text handed on and the line coloured) in the middle
// and at the end of a 1 MB note, beside the same keystrokes in a 10 KB note
// of the same kind; and the longest time the window is held while typing
// "```" at the top of a 1 MB note turns every code block after it around.
// Each has a baseline: the same keystrokes in a plain QTextEdit holding the
// same text, without colouring, so that the layout's own share shows.
#include "MixedNote.h"

#include "Editor/MarkdownHighlighter.h"
#include "Editor/Views/MarkdownTextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qsizetype largeNote = 1 << 20;
constexpr qsizetype smallNote = 10 * 1024;

std::unique_ptr<MarkdownTextView> openNote(qsizetype bytes)
{
    MarkdownTextViewFields fields;
    fields.text = mixedNote(bytes);
    fields.onTextChanged = [](const QString &text) { benchmark::DoNotOptimize(text.size()); };
    auto view = std::make_unique<MarkdownTextView>(fields);
    view->resize(900, 700);
    view->show();
    QApplication::processEvents();
    view->highlighter()->finishPendingWork();
    QApplication::processEvents();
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
    return edit;
}

int keystrokePosition(QTextDocument *doc, bool atEnd)
{
    // The middle: the start of a prose line halfway through.
    const int length = doc->characterCount() - 1;
    return atEnd ? length : doc->findBlock(length / 2).position();
}

// state.range(0): note size; state.range(1): 0 middle, 1 end.
void BM_Keystroke(benchmark::State &state)
{
    const auto view = openNote(state.range(0));
    QTextDocument *doc = view->document();
    const int position = keystrokePosition(doc, state.range(1) == 1);
    QTextCursor cursor(doc);
    for (auto _ : state) {
        cursor.setPosition(position);
        cursor.insertText(QStringLiteral("x"));
        state.PauseTiming();
        cursor.deletePreviousChar();
        view->highlighter()->finishPendingWork();
        state.ResumeTiming();
    }
    state.counters["pending_after_keystroke"] = view->highlighter()->hasPendingWork() ? 1 : 0;
}
BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{smallNote, largeNote}, {0, 1}})
    ->ArgNames({"bytes", "at_end"})
    ->Unit(benchmark::kMillisecond);

void BM_KeystrokePlainTextEdit(benchmark::State &state)
{
    const auto edit = openPlain(state.range(0));
    QTextDocument *doc = edit->document();
    const int position = keystrokePosition(doc, state.range(1) == 1);
    QTextCursor cursor(doc);
    for (auto _ : state) {
        cursor.setPosition(position);
        cursor.insertText(QStringLiteral("x"));
        state.PauseTiming();
        cursor.deletePreviousChar();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeystrokePlainTextEdit)
    ->ArgsProduct({{smallNote, largeNote}, {0, 1}})
    ->ArgNames({"bytes", "at_end"})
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
