// A note that is one long line, with and without spaces, opened and typed
// into in the Markdown source editor, each beside a bare QPlainTextEdit
// given the same text, once in its default wrap mode (at word boundaries,
// anywhere only where a word is wider than a row) and once wrapping
// anywhere. Lines without spaces are what users paste: a key, a hex dump,
// an image as a data: address; with spaces, the same length of made-up
// words.
//
// "open" is the text set into a shown view until the view has painted it
// and the event loop has nothing left to do (the editor's colouring
// included); "key" is one letter typed in the middle of the line, until
// the same. The three sides run back to back in each pair, the one going
// first moving on every time. Every figure is the window thread's CPU time
// in ms, with the wall time beside it ("_wall"), per pair; "load" is the
// machine's one-minute load average at the end.
//
// The bare view in its default mode takes minutes for 2 MB without spaces:
// leave it out with --benchmark_filter=-'.*/bytes:2097152/spaced:0'.
#include "MachineFigures.h"
#include "MadeUpWords.h"

#include "Editor/Highlighting/MarkdownHighlighter.h"
#include "Editor/Views/MarkdownTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

// One line of `bytes` characters: hexadecimal digits, or made-up words
// between spaces.
QString longLine(qsizetype bytes, bool spaced)
{
    QString line;
    line.reserve(bytes + 32);
    QRandomGenerator random(11);
    if (spaced) {
        const QStringList words = madeUpWords();
        while (line.size() < bytes)
            line += words[int(random.bounded(qsizetype(words.size())))] + QLatin1Char(' ');
    } else {
        while (line.size() < bytes)
            line += QLatin1Char("0123456789abcdef"[random.bounded(16)]);
    }
    line.truncate(bytes);
    return line;
}

// Runs the event loop until nothing is left for it, the editor's deferred
// colouring included.
void settle(const MarkdownTextView *editor)
{
    QApplication::processEvents();
    while (editor && editor->highlighter()->hasPendingWork())
        QApplication::processEvents();
    QApplication::processEvents();
}

void pressX(QWidget &view)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&view, &release);
}

// One side: a shown view of the window's size, opened on the line and
// typed into.
struct Side
{
    std::unique_ptr<QPlainTextEdit> view;
    MarkdownTextView *editor = nullptr;
    TimedSide open;
    TimedSide key;

    void show()
    {
        view->resize(900, 700);
        view->show();
        settle(editor);
    }

    void setText(const QString &text)
    {
        if (editor) {
            MarkdownTextViewFields fields;
            fields.text = text;
            editor->apply(fields);
        } else {
            view->setPlainText(text);
        }
        view->viewport()->repaint();
        settle(editor);
    }

    void openTimed(const QString &text)
    {
        setText(QString());
        open.time([&] { setText(text); });
    }

    // The caret placed in the middle, untimed; the letter typed, timed;
    // and taken back out, untimed.
    void typeTimed()
    {
        QTextDocument *document = view->document();
        const int middle = document->characterCount() / 2;
        QTextCursor cursor(document);
        cursor.setPosition(middle);
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
        settle(editor);
        key.time([&] {
            pressX(*view);
            settle(editor);
        });
        cursor.setPosition(middle + 1);
        cursor.deletePreviousChar();
        settle(editor);
    }
};

// state.range(0): the line's length; state.range(1): 1 with spaces.
void BM_LongLine(benchmark::State &state)
{
    const QString text = longLine(state.range(0), state.range(1) != 0);
    std::array<Side, 3> sides;
    {
        auto editor = std::make_unique<MarkdownTextView>();
        sides[0].editor = editor.get();
        sides[0].view = std::move(editor);
    }
    sides[1].view = std::make_unique<QPlainTextEdit>();
    sides[2].view = std::make_unique<QPlainTextEdit>();
    sides[2].view->setWordWrapMode(QTextOption::WrapAnywhere);
    for (Side &side : sides)
        side.show();

    int pairs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            Side &side = sides[(pairs + i) % 3];
            side.openTimed(text);
            side.typeTimed();
        }
        ++pairs;
    }
    const char *names[] = {"editor", "bare_words", "bare_anywhere"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = names[i];
        state.counters[name + "_open"] = sides[i].open.cpuMs / pairs;
        state.counters[name + "_open_wall"] = sides[i].open.wallMs / pairs;
        state.counters[name + "_key"] = sides[i].key.cpuMs / pairs;
        state.counters[name + "_key_wall"] = sides[i].key.wallMs / pairs;
    }
    state.counters["load"] = std::stod(loadAverage());
}

BENCHMARK(BM_LongLine)
    ->ArgNames({"bytes", "spaced"})
    ->ArgsProduct({{100'000, 400'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LongLine)
    ->ArgNames({"bytes", "spaced"})
    ->ArgsProduct({{2'097'152}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
