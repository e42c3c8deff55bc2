// qf-test-labels: gui
#include "Editor/Views/MarkdownTextViewBinding.h"

#include "Editor/ScrollSync.h"
#include "Editor/Text/FormattingAction.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/SplitEditorView.h"
#include "Support/TestEnvironment.h"

#include "EditorFixture.h"

#include <QScrollBar>
#include <QtTest>

// The source editor bound to a real editor model: text, selection, theme
// and scroll position flow both ways, and the model's formatting commands
// act on the view.
class TestMarkdownTextViewBinding : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test function, so every test below runs with the
    // paths the test environment sets up.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void textFlowsBothWays();
    void theModelReadsTheViewsText();
    void typingOutlivesTheView_data();
    void typingOutlivesTheView();
    void selectionReachesTheModel();
    void editorSettingsReachTheView();
    void scrollingIsSharedInSplitModeOnly();
    void formattingActsOnTheView();
};

namespace {

QString longNote()
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(u'\n');
}

} // namespace

void TestMarkdownTextViewBinding::textFlowsBothWays()
{
    EditorFixture f;
    // With a one-minute interval, nothing debounced fires while the test runs.
    f.model.setDebounceInterval(60000);
    f.model.load(f.insertNote(u"first"_qs));
    MarkdownTextView view;
    ScrollSync sync;
    // Constructing the binding puts the loaded content into the view at once, which the next
    // comparison relies on.
    new MarkdownTextViewBinding(view, f.model, &sync);
    QCOMPARE(view.text(), u"first"_qs);

    // TextRange is start and length, so {5, 0} places the cursor after "first".
    view.setSelectedRange({5, 0});
    QTest::keyClicks(&view, u" (x"_qs);
    // Only " (x" is typed, yet the model holds "first (x)", so the view supplies the closing
    // parenthesis and the model sees the result.
    QCOMPARE(f.model.content(), u"first (x)"_qs);
    QVERIFY(f.model.isModified());
    // The typed input went into the view's own undo stack and not only into the model.
    QVERIFY(view.document()->isUndoAvailable());

    // Another note replaces the text; the selection is kept where it fits.
    view.setSelectedRange({2, 2});
    f.model.load(f.insertNote(u"second note"_qs));
    QCOMPARE(view.text(), u"second note"_qs);
    // The range {2, 2} lies inside the 11 characters of "second note", so it survives the reload
    // unchanged.
    QCOMPARE(view.selectedRange(), (TextRange{2, 2}));
}

// The model reads the view's text from its document when it needs it:
// after keystrokes, after an undo, and again after each new keystroke,
// without the view handing it back.
void TestMarkdownTextViewBinding::theModelReadsTheViewsText()
{
    EditorFixture f;
    f.model.setDebounceInterval(60000);
    const Note note = f.insertNote(longNote());
    f.model.load(note);
    MarkdownTextView view;
    new MarkdownTextViewBinding(view, f.model, nullptr);
    view.setSelectedRange({0, 0});
    QTest::keyClicks(&view, u"abc"_qs);
    // contentFollows checks that the model is tracking the view's document text rather than an
    // earlier copy.
    QVERIFY(f.model.contentFollows(view.documentText()));
    QVERIFY(f.model.content().startsWith(u"abcline 0\nline 1"_qs));

    // Storage is checked right after this explicit save, because the long debounce keeps anything
    // else from writing.
    saveTypingNow(f.model);
    QVERIFY(f.stored(note.id).content.startsWith(u"abcline 0"_qs));
    QTest::keyClicks(&view, u"d"_qs);
    QVERIFY(f.model.content().startsWith(u"abcdline 0"_qs));
    // Typing after the save marks the model modified again.
    QVERIFY(f.model.isModified());

    // A single undo takes back both "abc" and "d", returning the note to exactly longNote().
    view.document()->undo();
    QCOMPARE(f.model.content(), longNote());
    QVERIFY(f.model.contentFollows(view.documentText()));
    QCOMPARE(view.text(), longNote());
}

// Whatever ends the editing after the text view is gone (another mode shows
// the note, the window closed), the last keystrokes are saved.
void TestMarkdownTextViewBinding::typingOutlivesTheView_data()
{
    QTest::addColumn<int>("after");
    QTest::newRow("another note opened") << 0;
    QTest::newRow("editor cleared") << 1;
    QTest::newRow("pending edit flushed, as on quitting") << 2;
}

void TestMarkdownTextViewBinding::typingOutlivesTheView()
{
    // Selects one of the three endings listed in typingOutlivesTheView_data().
    QFETCH(int, after);
    EditorFixture f;
    f.model.setDebounceInterval(60000);
    const Note note = f.insertNote(u"first"_qs);
    f.model.load(note);
    // The view is on the heap so that it can be destroyed before the editing ends, while
    // keystrokes are still unsaved.
    auto *view = new MarkdownTextView;
    new MarkdownTextViewBinding(*view, f.model, nullptr);
    view->setSelectedRange({5, 0});
    QTest::keyClicks(view, u" typed"_qs);
    delete view;

    switch (after) {
    case 0:
        f.model.load(f.insertNote(u"second"_qs));
        break;
    case 1:
        f.model.clear();
        break;
    default:
        saveTypingNow(f.model);
        break;
    }
    // In each row, the stored note shows the typing that was done before the view was deleted.
    QCOMPARE(f.stored(note.id).content, u"first typed"_qs);
}

void TestMarkdownTextViewBinding::selectionReachesTheModel()
{
    EditorFixture f;
    f.model.load(f.insertNote(u"hello world"_qs));
    MarkdownTextView view;
    new MarkdownTextViewBinding(view, f.model, nullptr);
    view.setSelectedRange({6, 5});
    QCOMPARE(f.model.selectionStart(), 6);
    QCOMPARE(f.model.selectionLength(), 5);
    // The range {6, 5} in "hello world" covers characters 6 through 10, which is "world".
    QCOMPARE(f.model.selectedText(), u"world"_qs);
}

void TestMarkdownTextViewBinding::editorSettingsReachTheView()
{
    EditorFixture f;
    f.model.load(f.insertNote(u"abc"_qs));
    MarkdownTextView view;
    new MarkdownTextViewBinding(view, f.model, nullptr);
    // Only the direction of the change is checked, so the test does not depend on the default font
    // size.
    const double before = view.style().baseFont.pointSizeF();
    f.settings.setEditorFontSize(24);
    QVERIFY(view.style().baseFont.pointSizeF() > before);
    // Restyling the view leaves its text as it was.
    QCOMPARE(view.text(), u"abc"_qs);
}

void TestMarkdownTextViewBinding::scrollingIsSharedInSplitModeOnly()
{
    EditorFixture f;
    f.model.load(f.insertNote(longNote()));

    // The split editor binds its source pane with the scroll position
    // shared with its preview.
    SplitEditorView splitEditor(f.model);
    // A pane 300 pixels tall cannot show 300 lines, so the source pane gets a nonzero scroll
    // range.
    splitEditor.resize(800, 300);
    splitEditor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitEditor));
    QScrollBar *bar = splitEditor.textView()->verticalScrollBar();
    // The scroll range only appears after layout, so QTRY_VERIFY polls until it does.
    QTRY_VERIFY(bar->maximum() > 0);

    bar->setValue(bar->maximum());
    // Scrolling to the maximum is reported as 1.0 and marks the editor as the source of the
    // scroll.
    QCOMPARE(f.model.scrollPercent(), 1.0);
    QCOMPARE(f.model.scrollSource(), ScrollSource::editor);

    f.model.reportPreviewScroll(0.5);
    // The scroll bar holds integer values, so 0.5 is matched within 1% of its range.
    QVERIFY(qAbs(double(bar->value()) / bar->maximum() - 0.5) < 0.01);
    QCOMPARE(f.model.scrollSource(), ScrollSource::preview);

    MarkdownTextView alone;
    // This view is bound with no ScrollSync, so its scrolling and the preview's scrolling stay
    // separate in both directions.
    new MarkdownTextViewBinding(alone, f.model, nullptr);
    alone.resize(400, 300);
    alone.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alone));
    QTRY_VERIFY(alone.verticalScrollBar()->maximum() > 0);
    f.model.reportPreviewScroll(0.8);
    QCOMPARE(alone.verticalScrollBar()->value(), 0);
    alone.verticalScrollBar()->setValue(alone.verticalScrollBar()->maximum());
    QCOMPARE(f.model.scrollSource(), ScrollSource::preview);
}

void TestMarkdownTextViewBinding::formattingActsOnTheView()
{
    EditorFixture f;
    f.model.load(f.insertNote(u"word"_qs));
    auto *view = new MarkdownTextView;
    new MarkdownTextViewBinding(*view, f.model, nullptr);
    // Binding makes the view the model's active text view, which is where formatting commands are
    // applied.
    QCOMPARE(f.model.activeTextView(), static_cast<EditorTextView *>(view));

    view->setSelectedRange({0, 4});
    f.model.applyFormatting(FormattingAction::of(FormattingAction::Kind::bold));
    QCOMPARE(view->text(), u"**word**"_qs);
    QCOMPARE(f.model.content(), u"**word**"_qs);
    // The formatting went through the view's document, so undoing there also reverts the model.
    view->document()->undo();
    QCOMPARE(f.model.content(), u"word"_qs);

    delete view;
    // Destroying the view clears the model's active text view.
    QCOMPARE(f.model.activeTextView(), nullptr);
}

QTEST_MAIN(TestMarkdownTextViewBinding)
#include "tst_markdowntextviewbinding.moc"
