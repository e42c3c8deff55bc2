// qf-test-labels: gui
#include "Editor/Highlighting/MarkdownHighlighter.h"
#include "Editor/Views/MarkdownTextView.h"

#include "Support/CaretText.h"
#include "Support/TestEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <tuple>

// The source editor as a widget: every rule is one undo step, the text is
// read back exactly as written, and the view follows its owner's fields.
class TestMarkdownTextView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void eachRuleIsOneUndoStep_data();
    void eachRuleIsOneUndoStep();
    void keysAmidOtherLines_data();
    void keysAmidOtherLines();
    void noBreakSpaceSurvives();
    void shiftReturnWritesLineFeed();
    void handTypedTaskKeepsItsCharacters();
    void editsReachTheOwner();
    void documentEditsKeepTheTextInStep_data();
    void documentEditsKeepTheTextInStep();
    void colouringAloneReportsNothing();
    void outsideTextKeepsClampedSelection();
    void unchangedUpdateChangesNothing();
    void themeChangeKeepsText();
    void scrollIsReportedAndQuietWhileFollowing();
    void shortNoteNeitherReportsNorFollows();
    void pastedImageStandsOnItsOwnLine();
    void imageWithoutAnswerInsertsNothing();
    void pastedTextIsOneStepWithLineFeeds();
    void droppedImageGoesToTheSelection();
    void undoKeysTakeBackWholeSteps();
    void rowsHaveTheThemeSpacing_data();
    void rowsHaveTheThemeSpacing();
    void headingLinesStandTaller();
    void textKeepsItsInsets();
    void textAreaKeepsItsGeometry_data();
    void textAreaKeepsItsGeometry();
    void theBandBesideTheTextTakesThePointer_data();
    void theBandBesideTheTextTakesThePointer();
    void downKeysKeepTheCaretClearOfTheBottom_data();
    void downKeysKeepTheCaretClearOfTheBottom();
    void editsKeepTheWidestLineOnRecord();
    void pageKeysMoveByAScreen_data();
    void pageKeysMoveByAScreen();
    void typingKeepsTheCaretInView();
    void keystrokeLaysOutOnlyItsLine();
    void refusedPasteLeavesTheText();
    void pastingAnEmptyClipboardChangesNothing();
    void onlyTheCaretsLineKeepsItsShapes_data();
    void onlyTheCaretsLineKeepsItsShapes();
    void theCaretsLineIsDrawnAsIfShapedAfresh_data();
    void theCaretsLineIsDrawnAsIfShapedAfresh();
    void eachLineWrapsInItsOwnMode_data();
    void eachLineWrapsInItsOwnMode();
    void anEditedLineWrapsAsItsNewText_data();
    void anEditedLineWrapsAsItsNewText();
    void aLineWrappedAnywhereKeepsColoursAndSpacing();
};

namespace {

MarkdownTextViewFields fieldsWith(const QString &text)
{
    MarkdownTextViewFields fields;
    fields.text = text;
    return fields;
}

// "line 0" to "line N-1", one to a line: a note longer than the view.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << u"line %1"_qs.arg(i);
    return lines.join(u'\n');
}

void setMarked(MarkdownTextView &view, const QString &marked)
{
    const CaretText::Marked m = CaretText::parse(marked);
    view.apply(fieldsWith(m.text));
    view.setSelectedRange(m.selection);
}

QString marked(const MarkdownTextView &view)
{
    return CaretText::mark(view.text(), view.selectedRange());
}

// Presses a key the editor has a rule for: "key X" types X; "Tab",
// "Backtab", "Backspace" and "Return" press those keys. False for any other
// action.
bool pressKey(MarkdownTextView &view, const QString &action)
{
    if (action.startsWith(u"key "_qs))
        QTest::keyClicks(&view, action.mid(4));
    else if (action == u"Tab"_qs)
        QTest::keyClick(&view, Qt::Key_Tab);
    else if (action == u"Backtab"_qs)
        QTest::keyClick(&view, Qt::Key_Backtab, Qt::ShiftModifier);
    else if (action == u"Backspace"_qs)
        QTest::keyClick(&view, Qt::Key_Backspace);
    else if (action == u"Return"_qs)
        QTest::keyClick(&view, Qt::Key_Return);
    else
        return false;
    return true;
}

// `length` hexadecimal digits, the same for every call: a line without a
// break opportunity.
QString hexDigits(qsizetype length)
{
    QString digits;
    digits.reserve(length);
    quint32 state = 12345;
    while (digits.size() < length) {
        state = state * 1103515245u + 12345u;
        digits += QLatin1Char("0123456789abcdef"[(state >> 16) & 15]);
    }
    return digits;
}

// Polish prose of about `length` characters, words of ordinary length.
QString prose(qsizetype length)
{
    const QString sentence = u"Zwykłe zdanie w notatce, pisane słowami różnej długości. "_qs;
    return sentence.repeated(int(length / sentence.size()) + 1).left(length);
}

// The rows of a laid-out line, as they break its text.
QStringList rowTexts(const QTextBlock &line)
{
    const QString text = line.text();
    QStringList rows;
    QTextLayout *layout = line.layout();
    for (int i = 0; i < layout->lineCount(); ++i)
        rows << text.mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
    return rows;
}

QMimeData *pngClipboard()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    auto *mime = new QMimeData;
    mime->setData(u"image/png"_qs, png);
    mime->setText(u"fallback text"_qs);
    return mime;
}

} // namespace

void TestMarkdownTextView::eachRuleIsOneUndoStep_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("after");

    QTest::newRow("bracket around a selection") << u"a «b» c"_qs << u"key ("_qs << u"a («b») c"_qs;
    QTest::newRow("quote pair") << u"x |"_qs << u"key \""_qs << u"x \"|\""_qs;
    QTest::newRow("tab") << u"a|b"_qs << u"Tab"_qs << u"    a|b"_qs;
    QTest::newRow("shift-tab") << u"    a|b"_qs << u"Backtab"_qs << u"a|b"_qs;
    QTest::newRow("backspace in a pair") << u"(|)"_qs << u"Backspace"_qs << u"|"_qs;
    QTest::newRow("list continues") << u"- a|"_qs << u"Return"_qs << u"- a\n- |"_qs;
    QTest::newRow("list ends") << u"x\n- |\ny"_qs << u"Return"_qs << u"x\n\n|y"_qs;
    QTest::newRow("bold") << u"«w»"_qs << u"bold"_qs << u"**«w»**"_qs;
    QTest::newRow("heading") << u"# t|"_qs << u"heading 2"_qs << u"## t|"_qs;
    QTest::newRow("prefix") << u"t|"_qs << u"prefix"_qs << u"> t|"_qs;
    QTest::newRow("table block") << u"a|"_qs << u"block"_qs << u"a\n---\n|"_qs;
    QTest::newRow("link") << u"|"_qs << u"link"_qs << u"[«link text»](url)"_qs;
}

void TestMarkdownTextView::eachRuleIsOneUndoStep()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QString, after);

    MarkdownTextView view;
    setMarked(view, before);
    QVERIFY(!view.document()->isUndoAvailable());

    if (pressKey(view, action)) {
    } else if (action == u"bold"_qs) {
        view.wrapSelection(u"**"_qs, u"**"_qs, u"bold text"_qs);
    } else if (action == u"heading 2"_qs) {
        view.setHeading(2);
    } else if (action == u"prefix"_qs) {
        view.toggleLinePrefix(u"> "_qs);
    } else if (action == u"block"_qs) {
        view.insertBlock(u"---"_qs);
    } else if (action == u"link"_qs) {
        view.insertLink();
    }
    QCOMPARE(marked(view), after);

    view.document()->undo();
    QCOMPARE(view.text(), CaretText::parse(before).text);
    QVERIFY(!view.document()->isUndoAvailable());
}

// The keys read only the lines that hold the selection: at the edges of
// those lines, and with lines before and after them, they do what they do
// on the whole text.
void TestMarkdownTextView::keysAmidOtherLines_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");

    QTest::newRow("list continues between lines")
        << u"intro\n- a|\nnext"_qs << u"Return"_qs << u"intro\n- a\n- |\nnext"_qs;
    QTest::newRow("numbered list counts on")
        << u"x\n9. item|\ny"_qs << u"Return"_qs << u"x\n9. item\n10. |\ny"_qs;
    QTest::newRow("list on the last line") << u"a\n- b|"_qs << u"Return"_qs << u"a\n- b\n- |"_qs;
    QTest::newRow("selection ending where the next line starts")
        << u"x\n«- a\n»- b"_qs << u"Return"_qs << u"x\n\n|- b"_qs;
    QTest::newRow("backspace at a line start joins the lines")
        << u"(\n|)"_qs << u"Backspace"_qs << u"(|)"_qs;
    QTest::newRow("backspace in a pair on a middle line")
        << u"a\n(|)\nb"_qs << u"Backspace"_qs << u"a\n|\nb"_qs;
    QTest::newRow("quote at a line start after a word")
        << u"word\n|"_qs << u"key \""_qs << u"word\n\"|\""_qs;
    QTest::newRow("apostrophe in a word on a middle line")
        << u"a\ndon|t\nb"_qs << u"key '"_qs << u"a\ndon'|t\nb"_qs;
    QTest::newRow("closing bracket steps over before a line end")
        << u"(a|)\nb"_qs << u"key )"_qs << u"(a)|\nb"_qs;
    QTest::newRow("bracket around a selection over lines")
        << u"a\nb«c\nd»e\nf"_qs << u"key ("_qs << u"a\nb(«c\nd»)e\nf"_qs;
    QTest::newRow("tab on a middle line") << u"a\nb|c\nd"_qs << u"Tab"_qs << u"a\n    b|c\nd"_qs;
    QTest::newRow("shift-tab on the last line") << u"a\n  b|"_qs << u"Backtab"_qs << u"a\nb|"_qs;
}

void TestMarkdownTextView::keysAmidOtherLines()
{
    QFETCH(QString, before);
    QFETCH(QString, key);
    QFETCH(QString, after);

    MarkdownTextView view;
    setMarked(view, before);
    QVERIFY(pressKey(view, key));
    QCOMPARE(marked(view), after);
}

void TestMarkdownTextView::noBreakSpaceSurvives()
{
    const QString text = u"10\u00a0zł\nw\u00a0domu"_qs;
    QStringList reported;
    MarkdownTextViewFields fields = fieldsWith(text);
    fields.onTextChanged = [&](const std::shared_ptr<const DocumentText> &t) {
        reported << t->text();
    };
    MarkdownTextView view(fields);
    QCOMPARE(view.text(), text);

    view.setSelectedRange({view.text().size(), 0});
    QTest::keyClicks(&view, u"!"_qs);
    QCOMPARE(reported, QStringList{text + u"!"_qs});
}

void TestMarkdownTextView::shiftReturnWritesLineFeed()
{
    MarkdownTextView view;
    setMarked(view, u"- a|"_qs);
    QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(marked(view), u"- a\n- |"_qs);
    QVERIFY(!view.document()->toRawText().contains(QChar::LineSeparator));
}

void TestMarkdownTextView::handTypedTaskKeepsItsCharacters()
{
    // Both halves of a pair typed by hand, and an apostrophe in a word,
    // leave exactly what was typed; the task list continues cleanly.
    MarkdownTextView view;
    QTest::keyClicks(&view, u"- [ ] don't"_qs);
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(marked(view), u"- [ ] don't\n- [ ] |"_qs);
}

void TestMarkdownTextView::editsReachTheOwner()
{
    QStringList reported;
    MarkdownTextViewFields fields = fieldsWith(u"ab"_qs);
    fields.onTextChanged = [&](const std::shared_ptr<const DocumentText> &t) {
        reported << t->text();
    };
    MarkdownTextView view(fields);
    view.setSelectedRange({2, 0});
    QTest::keyClicks(&view, u"c"_qs);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, u"("_qs);
    QCOMPARE(reported, (QStringList{u"abc"_qs, u"abc\n"_qs, u"abc\n()"_qs}));

    // The owner writes the text back: nothing is reported again.
    fields.text = reported.last();
    view.apply(fields);
    QCOMPARE(reported.size(), 3);
    QVERIFY(view.document()->isUndoAvailable());
}

// The text the view hands on follows every change of its document, however
// it is made.
void TestMarkdownTextView::documentEditsKeepTheTextInStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("expected");

    const QString note = u"# Title\n\nab\u00a0cd ef\nlast"_qs;
    QTest::newRow("letter in a line") << note << 0 << u"# Title\n\nab\u00a0cxd ef\nlast"_qs;
    QTest::newRow("line break") << note << 1 << u"# Title\n\nab\u00a0c\nd ef\nlast"_qs;
    QTest::newRow("deletion across lines") << note << 2 << u"# Title\n\nab\u00a0cast"_qs;
    QTest::newRow("same length, other letters")
        << note << 3 << u"# Title\n\nab\u00a0XY ef\nlast"_qs;
    QTest::newRow("same letters again") << note << 4 << note;
    QTest::newRow("at the very end") << note << 5 << note + u"!"_qs;
    QTest::newRow("last letter removed") << note << 6 << note.chopped(1);
    QTest::newRow("two places in one step") << note << 7 << u">"_qs + note + u"<"_qs;
    QTest::newRow("typed and undone") << note << 8 << note;
    QTest::newRow("document replaced") << note << 9 << u"new\ntext"_qs;
    QTest::newRow("line separator") << note << 10 << u"# Title\n\nab\u00a0c\nd ef\nlast"_qs;
    QTest::newRow("into an empty note") << QString() << 11 << u"a\nb"_qs;
    QTest::newRow("everything removed") << note << 12 << QString();
}

void TestMarkdownTextView::documentEditsKeepTheTextInStep()
{
    QFETCH(QString, text);
    QFETCH(int, edit);
    QFETCH(QString, expected);

    QStringList reported;
    MarkdownTextViewFields fields = fieldsWith(text);
    fields.onTextChanged = [&](const std::shared_ptr<const DocumentText> &t) {
        reported << t->text();
    };
    MarkdownTextView view(fields);
    QTextDocument *doc = view.document();
    const int inLine = int(text.indexOf(u"cd"_qs)) + 1; // between "c" and "d"
    QTextCursor cursor(doc);
    switch (edit) {
    case 0:
        cursor.setPosition(inLine);
        cursor.insertText(u"x"_qs);
        break;
    case 1:
        cursor.setPosition(inLine);
        cursor.insertBlock();
        break;
    case 2:
        cursor.setPosition(inLine);
        cursor.setPosition(int(text.indexOf(u"last"_qs)) + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        break;
    case 3:
    case 4:
        cursor.setPosition(inLine - 1);
        cursor.setPosition(inLine + 1, QTextCursor::KeepAnchor);
        cursor.insertText(edit == 3 ? u"XY"_qs : u"cd"_qs);
        break;
    case 5:
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"!"_qs);
        break;
    case 6:
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
        break;
    case 7:
        cursor.beginEditBlock();
        cursor.insertText(u">"_qs);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"<"_qs);
        cursor.endEditBlock();
        break;
    case 8:
        cursor.setPosition(inLine);
        cursor.insertText(u"typed"_qs);
        doc->undo();
        break;
    case 9:
        doc->setPlainText(u"new\ntext"_qs);
        break;
    case 10:
        cursor.setPosition(inLine);
        cursor.insertText(QString(QChar::LineSeparator));
        break;
    case 11:
        cursor.insertText(u"a"_qs);
        cursor.insertBlock();
        cursor.insertText(u"b"_qs);
        break;
    case 12:
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        break;
    }
    QCOMPARE(view.text(), expected);
    QCOMPARE(reported.last(), expected);

    // Typing after the change still reads right.
    view.setSelectedRange({0, 0});
    QTest::keyClicks(&view, u"z"_qs);
    QCOMPARE(view.text(), u"z"_qs + expected);
    QCOMPARE(reported.last(), u"z"_qs + expected);
}

// Colouring changes how the text looks, never the text: a note opened with
// carriage returns is not handed back with line feeds (and so marked as
// edited) when its colours change.
void TestMarkdownTextView::colouringAloneReportsNothing()
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += u"# Heading %1\r\n\r\nSome *prose* and `code`.\r\n\r\n"_qs.arg(i);
    QStringList reported;
    MarkdownTextViewFields fields = fieldsWith(text);
    fields.onTextChanged = [&](const std::shared_ptr<const DocumentText> &t) {
        reported << t->text();
    };
    MarkdownTextView view(fields);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY_WITH_TIMEOUT(!view.highlighter()->hasPendingWork(), 20000);

    fields.theme = Theme::dark();
    view.apply(fields);
    QTRY_VERIFY_WITH_TIMEOUT(!view.highlighter()->hasPendingWork(), 20000);
    QVERIFY(reported.isEmpty());

    // A real edit hands on the text with line feeds.
    view.setSelectedRange({0, 0});
    QTest::keyClicks(&view, u"x"_qs);
    QCOMPARE(reported.size(), 1);
    QVERIFY(reported.first().startsWith(u"x# Heading 0\n\nSome"_qs));
}

void TestMarkdownTextView::outsideTextKeepsClampedSelection()
{
    QStringList reported;
    MarkdownTextViewFields fields = fieldsWith(u"0123456789"_qs);
    fields.onTextChanged = [&](const std::shared_ptr<const DocumentText> &t) {
        reported << t->text();
    };
    MarkdownTextView view(fields);

    view.setSelectedRange({2, 3});
    fields.text = u"abcdefgh"_qs;
    view.apply(fields);
    QCOMPARE(view.text(), u"abcdefgh"_qs);
    QCOMPARE(view.selectedRange(), (TextRange{2, 3}));

    view.setSelectedRange({4, 4});
    fields.text = u"abcdef\r\nxyz"_qs.left(6);
    view.apply(fields);
    QCOMPARE(view.selectedRange(), (TextRange{4, 2}));

    fields.text = u"a"_qs;
    view.apply(fields);
    QCOMPARE(view.selectedRange(), (TextRange{1, 0}));
    QVERIFY(reported.isEmpty());
}

void TestMarkdownTextView::unchangedUpdateChangesNothing()
{
    MarkdownTextViewFields fields = fieldsWith(u"abc"_qs);
    MarkdownTextView view(fields);
    view.setSelectedRange({1, 0});
    QTest::keyClicks(&view, u"x"_qs);
    QCOMPARE(view.text(), u"axbc"_qs);
    view.setSelectedRange({0, 2});

    // The owner answers with the text the view reported: no replacement,
    // so the selection and the undo history stay.
    fields.text = u"axbc"_qs;
    view.apply(fields);
    view.apply(fields);
    QCOMPARE(view.selectedRange(), (TextRange{0, 2}));
    QVERIFY(view.document()->isUndoAvailable());
}

void TestMarkdownTextView::themeChangeKeepsText()
{
    MarkdownTextViewFields fields = fieldsWith(u"abc"_qs);
    MarkdownTextView view(fields);
    view.setSelectedRange({3, 0});
    QTest::keyClicks(&view, u"d"_qs);
    const QColor lightBackground = view.palette().color(QPalette::Base);

    fields.text = view.text();
    fields.theme = Theme::dark();
    view.apply(fields);
    QVERIFY(view.palette().color(QPalette::Base) != lightBackground);
    QCOMPARE(view.palette().color(QPalette::Base), view.style().background);
    QCOMPARE(view.document()->defaultFont(), view.style().baseFont);
    QCOMPARE(view.text(), u"abcd"_qs);
    QVERIFY(view.document()->isUndoAvailable());
}

void TestMarkdownTextView::scrollIsReportedAndQuietWhileFollowing()
{
    QList<double> reported;
    MarkdownTextViewFields fields = fieldsWith(numberedLines(400));
    fields.onScrollChanged = [&](double f) { reported << f; };
    MarkdownTextView view(fields);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *bar = view.verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);

    bar->setValue(bar->maximum() / 2);
    QCOMPARE(reported.size(), 1);
    QVERIFY(qAbs(reported.last() - 0.5) < 0.01);
    bar->setValue(bar->maximum());
    QCOMPARE(reported.last(), 1.0);

    // The preview moved last: the view follows and stays quiet for a moment.
    reported.clear();
    fields.scrollSource = ScrollSource::preview;
    fields.scrollPercent = 0.25;
    view.apply(fields);
    QVERIFY(qAbs(double(bar->value()) / bar->maximum() - 0.25) < 0.01);
    QVERIFY(view.isFollowingPreview());
    bar->setValue(bar->maximum() / 3);
    QVERIFY(reported.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!view.isFollowingPreview(), 5000);
    bar->setValue(0);
    QCOMPARE(reported, QList<double>{0.0});
}

void TestMarkdownTextView::shortNoteNeitherReportsNorFollows()
{
    QList<double> reported;
    MarkdownTextViewFields fields = fieldsWith(u"short"_qs);
    fields.onScrollChanged = [&](double f) { reported << f; };
    fields.scrollSource = ScrollSource::preview;
    fields.scrollPercent = 1.0;
    MarkdownTextView view(fields);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.apply(fields);
    QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    QVERIFY(!view.isFollowingPreview());
    QVERIFY(reported.isEmpty());
}

void TestMarkdownTextView::pastedImageStandsOnItsOwnLine()
{
    QList<QPair<qsizetype, QString>> asked;
    MarkdownTextViewFields fields = fieldsWith(u"ab"_qs);
    fields.onImagePaste = [&](const QByteArray &data, const QString &name) {
        asked << qMakePair(data.size(), name);
        return std::optional<QString>(u"![image](attachment://X)"_qs);
    };
    MarkdownTextView view(fields);
    view.setSelectedRange({1, 0});
    QApplication::clipboard()->setMimeData(pngClipboard());
    view.paste();
    QCOMPARE(marked(view), u"a\n![image](attachment://X)\n|b"_qs);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().second, u"pasted-image.png"_qs);

    view.document()->undo();
    QCOMPARE(view.text(), u"ab"_qs);
}

void TestMarkdownTextView::imageWithoutAnswerInsertsNothing()
{
    int asked = 0;
    MarkdownTextViewFields fields = fieldsWith(u"ab"_qs);
    fields.onImagePaste = [&](const QByteArray &, const QString &) {
        ++asked;
        return std::optional<QString>();
    };
    MarkdownTextView view(fields);
    QApplication::clipboard()->setMimeData(pngClipboard());
    view.paste();
    // Neither the image nor the clipboard's text.
    QCOMPARE(view.text(), u"ab"_qs);
    QCOMPARE(asked, 1);

    std::unique_ptr<QMimeData> mime(pngClipboard());
    QVERIFY(view.insertImageFrom(*mime));
    QCOMPARE(view.text(), u"ab"_qs);
}

void TestMarkdownTextView::pastedTextIsOneStepWithLineFeeds()
{
    MarkdownTextView view;
    setMarked(view, u"a|b"_qs);
    auto *mime = new QMimeData;
    mime->setText(u"x\r\ny\u2029z\u00a0"_qs);
    QApplication::clipboard()->setMimeData(mime);
    view.paste();
    QCOMPARE(marked(view), u"ax\ny\nz\u00a0|b"_qs);
    view.document()->undo();
    QCOMPARE(view.text(), u"ab"_qs);
}

// Every row of text has the theme's spacing below it, in a one-row line as
// in a wrapped one, and a new theme's spacing reaches the rows already laid
// out.
void TestMarkdownTextView::rowsHaveTheThemeSpacing_data()
{
    QTest::addColumn<double>("lineHeight");
    QTest::newRow("1.0") << 1.0;
    QTest::newRow("default 1.6") << 1.6;
    QTest::newRow("2.5") << 2.5;
}

void TestMarkdownTextView::rowsHaveTheThemeSpacing()
{
    QFETCH(double, lineHeight);

    const QString words = u"word "_qs.repeated(60);
    // The first and the last line hold the space above and below the text.
    MarkdownTextViewFields fields = fieldsWith(u"first\none row\n"_qs + words + u"\nlast"_qs);
    MarkdownTextView view(fields);
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.highlighter()->finishPendingWork();

    Theme theme = Theme::light();
    theme.typography.lineHeight = lineHeight;
    fields.theme = theme;
    view.apply(fields);
    const double spacing = 2 * lineHeight;
    QCOMPARE(view.style().lineSpacing, spacing);

    QAbstractTextDocumentLayout *layout = view.document()->documentLayout();
    const QTextBlock oneRow = view.document()->firstBlock().next();
    const QTextLine row = oneRow.layout()->lineAt(0);
    QVERIFY(qAbs(layout->blockBoundingRect(oneRow).height() - (row.height() + spacing)) < 0.01);

    const QTextBlock wrapped = oneRow.next();
    QTextLayout *rows = wrapped.layout();
    layout->blockBoundingRect(wrapped);
    QVERIFY(rows->lineCount() > 2);
    for (int i = 1; i < rows->lineCount(); ++i) {
        const QTextLine above = rows->lineAt(i - 1);
        QVERIFY(qAbs(rows->lineAt(i).y() - (above.y() + above.height() + spacing)) < 0.51);
    }
    const QTextLine lastRow = rows->lineAt(rows->lineCount() - 1);
    QVERIFY(qAbs(layout->blockBoundingRect(wrapped).height() -
                 (lastRow.y() + lastRow.height() + spacing)) < 0.51);
}

// A heading line stands taller than prose once it is coloured, and goes
// back to the prose height when its marker is removed.
void TestMarkdownTextView::headingLinesStandTaller()
{
    MarkdownTextView view(fieldsWith(u"top\n# Heading\nprose\n"_qs));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.highlighter()->finishPendingWork();

    QAbstractTextDocumentLayout *layout = view.document()->documentLayout();
    const QTextBlock heading = view.document()->firstBlock().next();
    const QTextBlock prose = heading.next();
    const double headingHeight = layout->blockBoundingRect(heading).height();
    const double proseHeight = layout->blockBoundingRect(prose).height();
    QVERIFY2(headingHeight > proseHeight,
             qPrintable(u"%1 <= %2"_qs.arg(headingHeight).arg(proseHeight)));
    QVERIFY(heading.layout()->lineAt(0).height() >=
            std::floor(QFontMetricsF(view.style().headingFont).height()));

    view.setSelectedRange({4, 2});
    QTest::keyClick(&view, Qt::Key_Delete);
    view.highlighter()->finishPendingWork();
    QCOMPARE(view.text(), u"top\nHeading\nprose\n"_qs);
    QCOMPARE(layout->blockBoundingRect(view.document()->firstBlock().next()).height(), proseHeight);
}

// The text keeps 32 pixels from the view's sides and 20 from its top.
void TestMarkdownTextView::textKeepsItsInsets()
{
    MarkdownTextView view(fieldsWith(u"first line\nsecond"_qs));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRect caret = view.cursorRect(QTextCursor(view.document()));
    const QPoint topLeft = view.viewport()->mapTo(&view, caret.topLeft());
    QVERIFY2(qAbs(topLeft.x() - 32) <= 1, qPrintable(QString::number(topLeft.x())));
    QVERIFY2(qAbs(topLeft.y() - 20) <= 1, qPrintable(QString::number(topLeft.y())));
    // The strip beside the text area shows the editor's background.
    QCOMPARE(view.grab().toImage().pixelColor(4, 150), view.style().background);
}

// Where the text stands in a sized view, whatever the line height: every
// row 32 pixels in from the sides (so wrapped at the view's width less 64
// and the scroll bar), the first 20 below the top, and the view scrolling
// until the last line stands clear of the bottom by twice that inset.
void TestMarkdownTextView::textAreaKeepsItsGeometry_data()
{
    QTest::addColumn<double>("lineHeight");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1.0, small") << 1.0 << QSize(400, 300);
    QTest::newRow("1.6, small") << 1.6 << QSize(400, 300);
    QTest::newRow("2.5, large") << 2.5 << QSize(700, 520);
}

void TestMarkdownTextView::textAreaKeepsItsGeometry()
{
    QFETCH(double, lineHeight);
    QFETCH(QSize, size);

    constexpr int lines = 120;
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << (i % 3 == 1 && i < 30 ? u"wrapped "_qs + u"word "_qs.repeated(40)
                                      : u"line %1"_qs.arg(i));
    MarkdownTextViewFields fields = fieldsWith(text.join(u'\n'));
    Theme theme = Theme::light();
    theme.typography.lineHeight = lineHeight;
    fields.theme = theme;
    MarkdownTextView view(fields);
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.highlighter()->finishPendingWork();
    QApplication::processEvents();

    const QScrollBar *bar = view.verticalScrollBar();
    QVERIFY(bar->isVisible());
    const QTextBlock wrapped = view.document()->findBlockByNumber(1);
    QTextLayout *rows = wrapped.layout();
    QVERIFY(rows->lineCount() > 2);
    for (int i = 0; i < rows->lineCount(); ++i) {
        const QTextLine row = rows->lineAt(i);
        QTextCursor rowStart(view.document());
        rowStart.setPosition(wrapped.position() + row.textStart());
        QCOMPARE(view.viewport()->mapTo(&view, view.cursorRect(rowStart).topLeft()).x(), 32);
        QCOMPARE(row.width(), double(size.width() - 64 - bar->width()));
    }
    const QPoint firstTop =
        view.viewport()->mapTo(&view, view.cursorRect(QTextCursor(view.document())).topLeft());
    QCOMPARE(firstTop.x(), 32);
    QVERIFY2(qAbs(firstTop.y() - 20) <= 1, qPrintable(QString::number(firstTop.y())));

    // Scrolled to the end, the rows that fit above 40 pixels (and one) of
    // the view's bottom are the last lines shown whole.
    QAbstractTextDocumentLayout *layout = view.document()->documentLayout();
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next())
        layout->blockBoundingRect(block);
    QApplication::processEvents();
    const double pitch = layout->blockBoundingRect(view.document()->lastBlock().previous()).height();
    const int shown = int((view.viewport()->height() - 41) / pitch);
    QCOMPARE(bar->maximum(), view.document()->lineCount() - shown);

    // A line typed at the end takes over the space below the text: the
    // line above it keeps none of it.
    view.setSelectedRange({int(view.text().size()), 0});
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, u"tail"_qs);
    view.highlighter()->finishPendingWork();
    // Measured afresh: Qt measures the range again only when the number of
    // rows or the view's size changes.
    view.resize(size + QSize(0, 1));
    view.resize(size);
    QApplication::processEvents();
    QCOMPARE(bar->maximum(), view.document()->lineCount() - shown);
}

// The strips beside the text are wider than the text area's own margins
// were; their 16 pixels nearest the text still take clicks and the wheel as
// the text area does, and the rest of them does not.
void TestMarkdownTextView::theBandBesideTheTextTakesThePointer_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("takes");
    QTest::newRow("left, next to the text") << 8 << false << true;
    QTest::newRow("left, the band's outer edge") << 16 << false << true;
    QTest::newRow("left, outer strip") << 22 << false << false;
    QTest::newRow("right, next to the text") << 8 << true << true;
}

void TestMarkdownTextView::theBandBesideTheTextTakesThePointer()
{
    QFETCH(int, distance);
    QFETCH(bool, right);
    QFETCH(bool, takes);

    MarkdownTextView view(fieldsWith(numberedLines(200)));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedRange({0, 0});
    const QTextBlock third = view.document()->findBlockByNumber(2);
    const QRect text = view.viewport()->geometry();
    const int y = view.viewport()->mapTo(&view, view.cursorRect(QTextCursor(third)).center()).y();
    const int x = right ? text.right() + distance : text.left() - distance;
    QCOMPARE(view.childAt(x, y), nullptr);

    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(x, y));
    const int expected = right ? third.position() + third.length() - 1 : third.position();
    QCOMPARE(view.textCursor().position(), takes ? expected : 0);

    QWheelEvent wheel(QPointF(x, y), view.mapToGlobal(QPointF(x, y)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    QCOMPARE(view.verticalScrollBar()->value() > 0, takes);
}

// Moving down a long first line row by row, the caret stays whole in view:
// the space the layout keeps above the first line is allowed for when the
// view follows the caret.
void TestMarkdownTextView::downKeysKeepTheCaretClearOfTheBottom_data()
{
    QTest::addColumn<double>("lineHeight");
    QTest::newRow("1.0") << 1.0;
    QTest::newRow("1.6") << 1.6;
    QTest::newRow("2.5") << 2.5;
}

void TestMarkdownTextView::downKeysKeepTheCaretClearOfTheBottom()
{
    QFETCH(double, lineHeight);

    MarkdownTextViewFields fields = fieldsWith(u"word "_qs.repeated(400) + u"\nnext\nlast"_qs);
    Theme theme = Theme::light();
    theme.typography.lineHeight = lineHeight;
    fields.theme = theme;
    MarkdownTextView view(fields);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedRange({0, 0});
    int moved = 0;
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(&view, Qt::Key_Down);
        QApplication::processEvents();
        const QRect caret = view.cursorRect();
        QVERIFY2(caret.top() >= 0 && caret.bottom() < view.viewport()->height(),
                 qPrintable(u"row %1: caret %2..%3"_qs.arg(i).arg(caret.top()).arg(caret.bottom())));
        moved = view.verticalScrollBar()->value();
    }
    QVERIFY(moved > 0);
}

// Qt's plain-text layout keeps a record of the widest line, and when the
// line on record narrows it measures every line of the document again. The
// record must agree with the lines themselves after any edit: measured
// with another margin than the lines were, every wrapped line the user
// typed in became the widest on record, and each keystroke that narrowed
// it again walked the whole note.
void TestMarkdownTextView::editsKeepTheWidestLineOnRecord()
{
    // Unwrapped lines a little narrower than the widest one, line 5.
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << (i == 5 ? u"word word word word wide"_qs : u"word word word word ok"_qs);
    MarkdownTextView view(fieldsWith(lines.join(u'\n')));
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.highlighter()->finishPendingWork();
    QAbstractTextDocumentLayout *layout = view.document()->documentLayout();
    const auto widestOnRecord = [&] {
        qreal widest = 0;
        for (QTextBlock block = view.document()->firstBlock(); block.isValid();
             block = block.next()) {
            layout->blockBoundingRect(block);
            QCOMPARE(block.layout()->lineCount(), 1);
            widest = std::max(widest, block.layout()->lineAt(0).naturalTextWidth());
        }
        const qreal expected = widest + 2 * view.document()->documentMargin();
        QVERIFY2(qAbs(layout->documentSize().width() - expected) < 0.5,
                 qPrintable(u"on record %1, widest %2"_qs.arg(layout->documentSize().width())
                                .arg(expected)));
    };
    // Every line laid out; the widest line grows and narrows again, and Qt
    // measures every line anew.
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next())
        layout->blockBoundingRect(block);
    view.setSelectedRange({int(view.document()->findBlockByNumber(5).position()), 0});
    QTest::keyClick(&view, Qt::Key_X);
    QTest::keyClick(&view, Qt::Key_Backspace);
    widestOnRecord();
    if (QTest::currentTestFailed())
        return;

    // A letter typed into a narrower line and taken back leaves the record
    // with the widest line.
    for (const int line : {20, 40}) {
        view.setSelectedRange({int(view.document()->findBlockByNumber(line).position()), 0});
        QTest::keyClick(&view, Qt::Key_X);
        widestOnRecord();
        QTest::keyClick(&view, Qt::Key_Backspace);
        widestOnRecord();
        if (QTest::currentTestFailed())
            return;
    }
}

// Page Down and Page Up move the caret and the view by about a screen, the
// caret staying in view; with Shift they select.
void TestMarkdownTextView::pageKeysMoveByAScreen_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("selects");
    QTest::newRow("down") << u"D"_qs << false;
    QTest::newRow("down twice, up") << u"DDU"_qs << false;
    QTest::newRow("shift down") << u"d"_qs << true;
}

void TestMarkdownTextView::pageKeysMoveByAScreen()
{
    QFETCH(QString, keys);
    QFETCH(bool, selects);

    MarkdownTextView view(fieldsWith(numberedLines(400)));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedRange({0, 0});
    const double rowPitch = view.document()
                                ->documentLayout()
                                ->blockBoundingRect(view.document()->firstBlock().next())
                                .height();
    const int rowsOnScreen = int(view.viewport()->height() / rowPitch);
    QVERIFY(rowsOnScreen > 5);

    int pages = 0;
    for (const QChar key : keys) {
        const bool down = key.toUpper() == u'D';
        QTest::keyClick(&view, down ? Qt::Key_PageDown : Qt::Key_PageUp,
                        key.isLower() ? Qt::ShiftModifier : Qt::NoModifier);
        pages += down ? 1 : -1;
    }
    const int line = view.textCursor().blockNumber();
    QVERIFY2(qAbs(line - pages * rowsOnScreen) <= 2,
             qPrintable(u"line %1, %2 rows a page"_qs.arg(line).arg(rowsOnScreen)));
    QVERIFY(view.viewport()->rect().contains(view.cursorRect()));
    QVERIFY(view.verticalScrollBar()->value() > 0);
    QCOMPARE(view.textCursor().hasSelection(), selects);
}

// The caret stays on screen while typing at the end of a long note, and the
// scroll that keeps it there is reported like the user's own.
void TestMarkdownTextView::typingKeepsTheCaretInView()
{
    QList<double> reported;
    MarkdownTextViewFields fields = fieldsWith(numberedLines(200));
    fields.onScrollChanged = [&](double f) { reported << f; };
    MarkdownTextView view(fields);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.verticalScrollBar()->value(), 0);

    view.setSelectedRange({view.text().size(), 0});
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(view.viewport()->rect().contains(view.cursorRect()));
    }
    const QScrollBar *bar = view.verticalScrollBar();
    QVERIFY(bar->value() > 0);
    QVERIFY(!reported.isEmpty());
    QCOMPARE(reported.last(), double(bar->value()) / bar->maximum());
}

// The undo and redo keys take back and bring back a rule's edit whole.
void TestMarkdownTextView::undoKeysTakeBackWholeSteps()
{
    MarkdownTextView view;
    setMarked(view, u"- a|"_qs);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, u"b"_qs);
    QCOMPARE(marked(view), u"- a\n- b|"_qs);

    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.text(), u"- a\n- "_qs);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.text(), u"- a"_qs);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view.text(), u"- a\n- "_qs);
}

// A dropped image goes in at the selection, not where it was dropped, as
// one undo step; dropped text is moved in by the view as usual.
void TestMarkdownTextView::droppedImageGoesToTheSelection()
{
    int asked = 0;
    MarkdownTextViewFields fields = fieldsWith(u"first\nsecond"_qs);
    fields.onImagePaste = [&](const QByteArray &, const QString &) {
        ++asked;
        return std::optional<QString>(u"![image](attachment://X)"_qs);
    };
    MarkdownTextView view(fields);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedRange({5, 0});

    std::unique_ptr<QMimeData> mime(pngClipboard());
    const QPoint inSecondLine = view.cursorRect(QTextCursor(view.document()->lastBlock())).center();
    QDragEnterEvent enter(inSecondLine, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(inSecondLine), Qt::CopyAction | Qt::MoveAction, mime.get(),
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(asked, 1);
    QCOMPARE(marked(view), u"first\n![image](attachment://X)\n|\nsecond"_qs);
    view.document()->undo();
    QCOMPARE(view.text(), u"first\nsecond"_qs);
}

// A keystroke lays out and repaints its own line: the lines below it keep
// their layout, and the view is not asked to repaint everything.
void TestMarkdownTextView::keystrokeLaysOutOnlyItsLine()
{
    QString note;
    for (int i = 0; i < 100; ++i)
        note += u"# Section %1\n\nProse with *emphasis* and `code`.\n\n"_qs.arg(i);
    MarkdownTextView view(fieldsWith(note));
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.highlighter()->finishPendingWork();
    const int prose = int(note.indexOf(u"Prose"_qs));
    view.setSelectedRange({prose, 0});
    QApplication::processEvents();
    const QTextBlock below = view.document()->findBlock(prose).next().next();
    QVERIFY(below.layout()->lineCount() > 0);

    int wholeViewUpdates = 0;
    connect(view.document()->documentLayout(), &QAbstractTextDocumentLayout::update, &view,
            [&] { ++wholeViewUpdates; });
    QTest::keyClick(&view, Qt::Key_X);
    QCOMPARE(view.text().mid(prose, 6), u"xProse"_qs);
    QCOMPARE(wholeViewUpdates, 0);
    QVERIFY(below.layout()->lineCount() > 0);
}

// An empty clipboard on X offers no format at all; Ctrl+V there once took
// the program down inside Qt's own paste.
void TestMarkdownTextView::pastingAnEmptyClipboardChangesNothing()
{
    MarkdownTextView view;
    setMarked(view, u"a|b"_qs);
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(marked(view), u"a|b"_qs);
}

// Qt shapes a line again each time it places or draws the caret unless the
// line keeps its shapes; a keystroke does so several times, and a line of
// 700 KB held the window for most of each blink. Only the caret's line
// keeps them, since they cost about 40 bytes a character.
void TestMarkdownTextView::onlyTheCaretsLineKeepsItsShapes_data()
{
    QTest::addColumn<QString>("line");
    QString tags;
    for (int t = 0; t < 10'000; ++t)
        tags += u"#t%1 "_qs.arg(t);
    QTest::newRow("paragraph") << u"Zwykły akapit, jak większość linii w notatce."_qs;
    QTest::newRow("ten thousand tags") << tags;
}

void TestMarkdownTextView::onlyTheCaretsLineKeepsItsShapes()
{
    QFETCH(QString, line);
    MarkdownTextView view(fieldsWith(u"# Tagi\n\n"_qs + line + u"\nkoniec"_qs));
    QTextDocument *document = view.document();
    // The numbers of the lines keeping their shapes.
    const auto keeping = [document] {
        QList<int> lines;
        for (QTextBlock b = document->firstBlock(); b.isValid(); b = b.next())
            if (b.layout()->cacheEnabled())
                lines << b.blockNumber();
        return lines;
    };
    const int middle = 2;
    const int inLine = int(line.size() / 2);
    view.setSelectedRange({document->findBlockByNumber(middle).position() + inLine, 0});
    QCOMPARE(keeping(), QList<int>{middle});
    QTest::keyClick(&view, Qt::Key_X);
    QCOMPARE(keeping(), QList<int>{middle});
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(keeping(), QList<int>{middle + 1});
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(keeping(), QList<int>{middle});
    // A line broken in two, then at its start, then joined again.
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(keeping(), QList<int>{middle + 1});
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(keeping(), QList<int>{middle + 2});
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCOMPARE(keeping(), QList<int>{middle + 1});
    // Lines taken out above the caret by an edit of the document itself.
    QTextCursor above(document);
    above.setPosition(document->findBlockByNumber(middle).position(), QTextCursor::KeepAnchor);
    above.removeSelectedText();
    QCOMPARE(keeping(), QList<int>{view.textCursor().blockNumber()});
    // Another note whose caret stands in a long line at the same place.
    view.apply(fieldsWith(u"a\nb\n"_qs + line));
    view.setSelectedRange({document->findBlockByNumber(middle).position() + inLine, 0});
    QCOMPARE(keeping(), QList<int>{middle});
    view.setSelectedRange({0, 0});
    QCOMPARE(keeping(), QList<int>{0});
}

// Shapes kept across edits must never be drawn for a line's new text or
// colours: after each edit the view looks exactly like one opened with the
// text it now holds, the caret at the same place. Letters go in as typed;
// "\b" is Backspace, "\n" Return, "\x1a" Ctrl+Z, "\x01" a larger font.
void TestMarkdownTextView::theCaretsLineIsDrawnAsIfShapedAfresh_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::newRow("letters in a paragraph")
        << u"Zwykły akapit z kilkoma słowami, dość długi, by się zawinąć w wąskim widoku."_qs
        << 7 << u"abc"_qs;
    QTest::newRow("bold closed by typing") << u"Tekst **pogrubio"_qs << 16 << u"ne**"_qs;
    QTest::newRow("a line made a heading") << u"Tytuł\nakapit"_qs << 0 << u"# "_qs;
    QTest::newRow("a heading made a line") << u"# Tytuł\nakapit"_qs << 1 << u"\b"_qs;
    QTest::newRow("code span closed") << u"a `kod"_qs << 6 << u"`"_qs;
    QTest::newRow("line broken in two") << u"jeden dwa trzy"_qs << 6 << u"\n"_qs;
    QTest::newRow("typing undone") << u"jeden dwa trzy"_qs << 6 << u"**xyz**\x1a"_qs;
    QTest::newRow("font grown") << u"Zwykły **akapit** tekstu"_qs << 9 << u"\x01"_qs;
}

void TestMarkdownTextView::theCaretsLineIsDrawnAsIfShapedAfresh()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    Theme larger = Theme::light();
    larger.typography.baseFontSize += 6;
    MarkdownTextViewFields fields = fieldsWith(text);
    MarkdownTextView view(fields);
    view.resize(260, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedRange({caret, 0});
    view.grab();
    for (const QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(&view, Qt::Key_Backspace);
        else if (key == u'\n')
            QTest::keyClick(&view, Qt::Key_Return);
        else if (key == u'\x1a')
            QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        else if (key == u'\x01') {
            fields.theme = larger;
            view.apply(fields);
        } else
            QTest::keyClicks(&view, QString(key));
        // Drawn between keys, as a user sees it.
        view.grab();
    }
    view.highlighter()->finishPendingWork();

    MarkdownTextViewFields freshFields = fieldsWith(view.text());
    freshFields.theme = fields.theme;
    MarkdownTextView fresh(freshFields);
    fresh.resize(view.size());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    fresh.highlighter()->finishPendingWork();
    fresh.setSelectedRange(view.selectedRange());
    QCOMPARE(fresh.textCursor().blockNumber(), view.textCursor().blockNumber());
    QVERIFY(view.textCursor().block().layout()->cacheEnabled());
    QCOMPARE(view.cursorRect(), fresh.cursorRect());
    QCOMPARE(view.grab().toImage(), fresh.grab().toImage());
}

// A line made of long runs without a break opportunity wraps anywhere: Qt's
// word wrap spends about the square of such a run on it, and a line of
// 400 KB without a space held the window for half a minute. Every other
// line, those around it included, wraps at word boundaries, a row ending
// after a space.
void TestMarkdownTextView::eachLineWrapsInItsOwnMode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("anywhere");

    // Qt breaks a line before an opening bracket, never after a comma or
    // a colon between quotes.
    QString flatJson = u"{"_qs;
    QString nestedJson = u"{"_qs;
    for (int i = 0; flatJson.size() < 20'000; ++i) {
        flatJson += u"\"klucz%1\":\"wartość_%1\","_qs.arg(i);
        nestedJson += u"\"klucz%1\":[%1,\"wartość_%1\",{\"ok\":true}],"_qs.arg(i);
    }
    flatJson += u"\"koniec\":null}"_qs;
    nestedJson += u"\"koniec\":null}"_qs;

    QTest::newRow("a paragraph") << prose(3'000) << false;
    QTest::newRow("100 KB of prose") << prose(100'000) << false;
    QTest::newRow("an address too long for a row") << u"Zobacz "_qs + hexDigits(400) + u" tutaj."_qs
                                                    << false;
    QTest::newRow("ideographs, no spaces") << u"漢字仮名交じり文"_qs.repeated(400) << false;
    QTest::newRow("one long key amid much prose")
        << prose(40'000) + hexDigits(2'000) + u" "_qs + prose(40'000) << false;
    QTest::newRow("hex digits") << hexDigits(20'000) << true;
    QTest::newRow("a key after a word") << u"Klucz: "_qs + hexDigits(20'000) << true;
    QTest::newRow("an image as a data: address")
        << u"![wykres](data:image/png;base64,"_qs + hexDigits(20'000).toLatin1().toBase64() +
            u")"_qs
        << true;
    QTest::newRow("minified JSON, nested") << nestedJson << false;
    QTest::newRow("minified JSON, flat") << flatJson << true;
    QTest::newRow("a heading of hex digits") << u"## "_qs + hexDigits(20'000) << true;
}

void TestMarkdownTextView::eachLineWrapsInItsOwnMode()
{
    QFETCH(QString, line);
    QFETCH(bool, anywhere);

    const QString around = prose(600);
    MarkdownTextView view(fieldsWith(around + u"\n"_qs + line + u"\n"_qs + around));
    view.resize(360, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTextDocument *document = view.document();
    const QTextOption::WrapMode own = document->defaultTextOption().wrapMode();
    QCOMPARE(own, QTextOption::WrapAtWordBoundaryOrAnywhere);

    const QTextBlock middle = document->firstBlock().next();
    document->documentLayout()->blockBoundingRect(middle);
    QCOMPARE(middle.layout()->textOption().wrapMode(),
             anywhere ? QTextOption::WrapAnywhere : own);
    QVERIFY(middle.layout()->lineCount() > 1);

    // The lines around it, the one after it laid out only now, wrap at
    // words in the view's own mode, which the document keeps.
    const QTextBlock after = middle.next();
    document->documentLayout()->blockBoundingRect(after);
    for (const QTextBlock &wordWrapped : {document->firstBlock(), after}) {
        QCOMPARE(wordWrapped.layout()->textOption().wrapMode(), own);
        const QStringList rows = rowTexts(wordWrapped);
        QVERIFY(rows.size() > 2);
        for (qsizetype i = 0; i + 1 < rows.size(); ++i)
            QVERIFY2(rows[i].endsWith(u' '), qPrintable(rows[i]));
    }
    QCOMPARE(document->defaultTextOption().wrapMode(), own);
    // An anywhere line fills its rows: they break amid its digits.
    if (anywhere) {
        const QStringList rows = rowTexts(middle);
        QVERIFY(std::any_of(rows.begin(), rows.end() - 1,
                            [](const QString &row) { return !row.endsWith(u' '); }));
    }
}

// A line's mode is chosen again each time its text changes: typed, pasted
// into or cut down, it wraps as a line opened with its new text would.
void TestMarkdownTextView::anEditedLineWrapsAsItsNewText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("anywhere");

    const QString key = hexDigits(20'000);
    QTest::newRow("a letter typed into a key") << key << 10'000 << 0 << u"x"_qs << true;
    QTest::newRow("a key pasted into prose") << prose(1'000) << 500 << 0 << key << true;
    QTest::newRow("a key cut down to a few digits") << key << 100 << 19'900 << QString() << false;
    QTest::newRow("a key replaced by prose") << key << 0 << 20'000 << prose(30'000) << false;
    QTest::newRow("a key broken by spaces")
        << hexDigits(2'000) << 0 << 2'000 << (hexDigits(40) + u" "_qs).repeated(50) << false;
}

void TestMarkdownTextView::anEditedLineWrapsAsItsNewText()
{
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, replacement);
    QFETCH(bool, anywhere);

    const QString first = u"# Notatka\n"_qs;
    MarkdownTextView view(fieldsWith(first + line + u"\nkoniec"_qs));
    view.resize(360, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTextDocument *document = view.document();
    const QTextOption::WrapMode own = document->defaultTextOption().wrapMode();

    view.setSelectedRange({int(first.size()) + start, 0});
    view.replaceRange({first.size() + start, length}, replacement);
    view.highlighter()->finishPendingWork();
    QApplication::processEvents();
    const QTextBlock edited = document->firstBlock().next();
    document->documentLayout()->blockBoundingRect(edited);
    QCOMPARE(edited.layout()->textOption().wrapMode(),
             anywhere ? QTextOption::WrapAnywhere : own);
    QCOMPARE(document->defaultTextOption().wrapMode(), own);
    // Its rows as a view opened with the same text lays them out.
    MarkdownTextView fresh(fieldsWith(view.text()));
    fresh.resize(view.size());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    fresh.highlighter()->finishPendingWork();
    const QTextBlock freshLine = fresh.document()->firstBlock().next();
    fresh.document()->documentLayout()->blockBoundingRect(freshLine);
    QCOMPARE(rowTexts(edited), rowTexts(freshLine));
}

// Wrapping anywhere changes where rows break and nothing else: a heading of
// hex digits keeps the heading's font and colours and the theme's spacing
// below every row.
void TestMarkdownTextView::aLineWrappedAnywhereKeepsColoursAndSpacing()
{
    const QString key = hexDigits(20'000);
    MarkdownTextView view(fieldsWith(u"# "_qs + key + u"\n# "_qs + key.left(8)));
    view.resize(360, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.highlighter()->finishPendingWork();
    QAbstractTextDocumentLayout *layout = view.document()->documentLayout();
    const QTextBlock longHeading = view.document()->firstBlock();
    const QTextBlock shortHeading = longHeading.next();
    layout->blockBoundingRect(longHeading);
    layout->blockBoundingRect(shortHeading);
    QCOMPARE(longHeading.layout()->textOption().wrapMode(), QTextOption::WrapAnywhere);

    // The digits as the short heading's digits are coloured.
    const auto formatAt = [](const QTextBlock &line, int position) {
        for (const QTextLayout::FormatRange &range : line.layout()->formats())
            if (range.start <= position && position < range.start + range.length)
                return range.format;
        return QTextCharFormat();
    };
    const QTextCharFormat digits = formatAt(longHeading, 12'000);
    QCOMPARE(digits.foreground(), formatAt(shortHeading, 4).foreground());
    QCOMPARE(digits.font(), formatAt(shortHeading, 4).font());
    QCOMPARE(digits.font(), view.style().headingFont);

    // Rows of the short heading's height, the spacing below each.
    QTextLayout *rows = longHeading.layout();
    QVERIFY(rows->lineCount() > 100);
    const double spacing = view.style().lineSpacing;
    QVERIFY(spacing > 0);
    const QTextLine shortRow = shortHeading.layout()->lineAt(0);
    for (int i = 1; i < rows->lineCount(); ++i) {
        const QTextLine above = rows->lineAt(i - 1);
        QCOMPARE(above.height(), shortRow.height());
        QVERIFY(qAbs(rows->lineAt(i).y() - (above.y() + above.height() + spacing)) < 0.51);
    }
}

// The owner is asked with the range the paste would replace and the text
// as it would go in; its no leaves the text and the undo history alone.
void TestMarkdownTextView::refusedPasteLeavesTheText()
{
    QList<std::tuple<qsizetype, qsizetype, QString>> asked;
    bool answer = false;
    MarkdownTextViewFields fields = fieldsWith(u"abcd"_qs);
    fields.mayInsertText = [&](qsizetype start, qsizetype length, const QString &text) {
        asked.append({start, length, text});
        return answer;
    };
    MarkdownTextView view(fields);
    view.setSelectedRange({1, 2});
    const int undoSteps = view.document()->availableUndoSteps();
    auto *mime = new QMimeData;
    mime->setText(u"x\r\ny"_qs);
    QApplication::clipboard()->setMimeData(mime);
    view.paste();
    QCOMPARE(view.text(), u"abcd"_qs);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first(), std::make_tuple(qsizetype(1), qsizetype(2), u"x\ny"_qs));
    QCOMPARE(view.document()->availableUndoSteps(), undoSteps);

    answer = true;
    view.paste();
    QCOMPARE(view.text(), u"ax\nyd"_qs);
}

QTEST_MAIN(TestMarkdownTextView)
#include "tst_markdowntextview.moc"
