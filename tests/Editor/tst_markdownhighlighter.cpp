// qf-test-labels: gui
#include "Editor/Highlighting/MarkdownHighlighter.h"

#include "Support/TestEnvironment.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextDocumentLayout>
#include <QTextLayout>
#include <QtTest>

using namespace MarkdownHighlightRules;

// The highlighter on a real document: what a typed fence does to the lines
// around it, that colours stay out of the text and its undo history, and
// that long cascades finish in slices with the same result as colouring
// everything at once.
class TestMarkdownHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void typingFencesColoursTheLinesBetween();
    void coloursStayOutOfTheText();
    void longCascadeFinishesInSlices();
    void closingFenceFarBelowColoursTheLinesAbove();
    void newStyleRecoloursEverything();
    void aVeryLongLineIsColouredAndLaidOutOnce_data();
    void aVeryLongLineIsColouredAndLaidOutOnce();

private:
    static QColor foregroundAt(const QTextBlock &block, int position);
    static bool hasCodeBackgroundAt(const QTextBlock &block, int position);
    // Every line of the document shows what colouring the whole text at once
    // gives it.
    static bool matchesFullColouring(const QTextDocument &doc, const MarkdownEditorStyle &style,
                                     QString *mismatch);
};

namespace {

MarkdownEditorStyle testStyle()
{
    return MarkdownEditorStyle::fromTheme(Theme::light());
}

QColor colourOf(Color color, const MarkdownEditorStyle &style)
{
    switch (color) {
    case Color::text:
        return style.text;
    case Color::heading:
        return style.heading;
    case Color::link:
        return style.link;
    case Color::codeForeground:
        return style.codeForeground;
    case Color::blockquote:
        return style.blockquoteText;
    case Color::accent:
        return style.accent;
    }
    return {};
}

void typeAt(QTextDocument &doc, int position, const QString &text)
{
    QTextCursor cursor(&doc);
    cursor.setPosition(position);
    for (const QChar c : text)
        cursor.insertText(QString(c));
}

// Counts the passes that lay the document out again.
class CountingLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    int passes = 0;

protected:
    void documentChanged(int from, int removed, int added) override
    {
        ++passes;
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
    }
};

} // namespace

QColor TestMarkdownHighlighter::foregroundAt(const QTextBlock &block, int position)
{
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : formats) {
        if (position >= range.start && position < range.start + range.length)
            return range.format.foreground().color();
    }
    return {};
}

bool TestMarkdownHighlighter::hasCodeBackgroundAt(const QTextBlock &block, int position)
{
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : formats) {
        if (position >= range.start && position < range.start + range.length)
            return range.format.background().style() != Qt::NoBrush;
    }
    return false;
}

bool TestMarkdownHighlighter::matchesFullColouring(const QTextDocument &doc,
                                                   const MarkdownEditorStyle &style,
                                                   QString *mismatch)
{
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        lines << block.text();
    LineState state;
    int number = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next(), ++number) {
        bool fenceFollows = false;
        for (int j = number + 1; j < lines.size() && !fenceFollows; ++j)
            fenceFollows = containsFence(lines.at(j));
        const LineResult expected = highlightLine(lines.at(number), state, fenceFollows);
        state = expected.next;
        for (const StyleRun &run : expected.runs) {
            for (qsizetype i = run.start; i < run.start + run.length; ++i) {
                if (foregroundAt(block, int(i)) != colourOf(run.style.color, style) ||
                    hasCodeBackgroundAt(block, int(i)) != run.style.codeBackground) {
                    *mismatch = QStringLiteral("line %1 \"%2\" at %3")
                                    .arg(number)
                                    .arg(lines.at(number))
                                    .arg(i);
                    return false;
                }
            }
        }
    }
    return true;
}

void TestMarkdownHighlighter::typingFencesColoursTheLinesBetween()
{
    QTextDocument doc;
    const MarkdownEditorStyle style = testStyle();
    MarkdownHighlighter highlighter(doc, style);
    doc.setPlainText(u"intro\n# title\ntext\nend"_qs);
    highlighter.finishPendingWork();
    QCOMPARE(foregroundAt(doc.findBlockByNumber(1), 0), style.heading);

    // An opening fence alone closes nothing: no line turns into code.
    typeAt(doc, doc.findBlockByNumber(1).position(), u"```\n"_qs);
    highlighter.finishPendingWork();
    QVERIFY(!hasCodeBackgroundAt(doc.findBlockByNumber(2), 0));
    QCOMPARE(foregroundAt(doc.findBlockByNumber(2), 0), style.heading);

    // The closing fence makes the lines between code, the heading included.
    typeAt(doc, doc.findBlockByNumber(3).position() + 4, u"\n```"_qs);
    highlighter.finishPendingWork();
    QCOMPARE(doc.toPlainText(), u"intro\n```\n# title\ntext\n```\nend"_qs);
    for (int line = 1; line <= 4; ++line)
        QVERIFY2(hasCodeBackgroundAt(doc.findBlockByNumber(line), 0),
                 qPrintable(QString::number(line)));
    QCOMPARE(foregroundAt(doc.findBlockByNumber(2), 0), style.text);
    QVERIFY(!hasCodeBackgroundAt(doc.findBlockByNumber(5), 0));

    // Taking a backtick off the closer opens the block up again.
    QTextCursor cursor(doc.findBlockByNumber(4));
    cursor.deleteChar();
    highlighter.finishPendingWork();
    QVERIFY(!hasCodeBackgroundAt(doc.findBlockByNumber(3), 0));
    QString mismatch;
    QVERIFY2(matchesFullColouring(doc, style, &mismatch), qPrintable(mismatch));
}

void TestMarkdownHighlighter::coloursStayOutOfTheText()
{
    QTextDocument doc;
    MarkdownHighlighter highlighter(doc, testStyle());
    doc.setPlainText(u"# a\n**b** `c`"_qs);
    highlighter.finishPendingWork();
    QVERIFY(!doc.isUndoAvailable());
    QTextCursor cursor(&doc);
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().foreground().style(), Qt::NoBrush);

    int changes = 0;
    connect(&doc, &QTextDocument::contentsChange, this, [&](int, int removed, int added) {
        if (removed != added)
            ++changes;
    });
    typeAt(doc, 0, u"x"_qs);
    QCOMPARE(changes, 1);
    doc.undo();
    QCOMPARE(doc.toPlainText(), u"# a\n**b** `c`"_qs);
    QVERIFY(!doc.isUndoAvailable());
}

void TestMarkdownHighlighter::longCascadeFinishesInSlices()
{
    QString note;
    for (int i = 0; i < 4000; ++i)
        note += u"Line %1 with *some* words and a [link](x) #tag\n```\ncode %1\n```\n"_qs.arg(i);
    QTextDocument doc;
    const MarkdownEditorStyle style = testStyle();
    MarkdownHighlighter highlighter(doc, style);
    // Every change runs out of time after its first line, however fast the
    // machine colours.
    qint64 now = 0;
    highlighter.setClock([&now] { return now += MarkdownHighlighter::changeBudgetMs + 1; });
    doc.setPlainText(note);
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter.hasPendingWork(), 60000);

    // A fence at the top turns every pairing after it around.
    typeAt(doc, 0, u"```\n"_qs);
    QVERIFY(highlighter.hasPendingWork());
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter.hasPendingWork(), 60000);
    QString mismatch;
    QVERIFY2(matchesFullColouring(doc, style, &mismatch), qPrintable(mismatch));
}

void TestMarkdownHighlighter::closingFenceFarBelowColoursTheLinesAbove()
{
    QString note = u"```\n"_qs;
    for (int i = 0; i < 3000; ++i)
        note += u"line %1\n"_qs.arg(i);
    QTextDocument doc;
    const MarkdownEditorStyle style = testStyle();
    MarkdownHighlighter highlighter(doc, style);
    doc.setPlainText(note);
    highlighter.finishPendingWork();
    QVERIFY(!hasCodeBackgroundAt(doc.findBlockByNumber(10), 0));

    typeAt(doc, doc.characterCount() - 1, u"```"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter.hasPendingWork(), 60000);
    QVERIFY(hasCodeBackgroundAt(doc.findBlockByNumber(10), 0));
    QString mismatch;
    QVERIFY2(matchesFullColouring(doc, style, &mismatch), qPrintable(mismatch));
}

void TestMarkdownHighlighter::newStyleRecoloursEverything()
{
    QTextDocument doc;
    MarkdownHighlighter highlighter(doc, testStyle());
    doc.setPlainText(u"# a\nb"_qs);
    highlighter.finishPendingWork();
    const MarkdownEditorStyle dark = MarkdownEditorStyle::fromTheme(Theme::dark());
    highlighter.setStyle(dark);
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter.hasPendingWork(), 10000);
    QCOMPARE(foregroundAt(doc.findBlockByNumber(0), 0), dark.heading);
    QCOMPARE(foregroundAt(doc.findBlockByNumber(1), 0), dark.text);
}

// A note of 100,000 tags is one line of 700 KB, and laying it out is the
// longest thing a change does to it. Opened, it is coloured with the text
// while the change's budget lasts, or else in a slice that lays it out once
// more, never once per pass over it; a key typed in it colours it with the
// keystroke even once the change's budget is spent, leaving nothing for a
// later slice to lay out again.
void TestMarkdownHighlighter::aVeryLongLineIsColouredAndLaidOutOnce_data()
{
    QTest::addColumn<qint64>("millisecondsPerReading");
    QTest::addColumn<bool>("sentToSlice");
    QTest::addColumn<int>("laterPasses");
    QTest::newRow("coloured on the spot") << qint64(0) << false << 0;
    QTest::newRow("sent to a slice")
        << qint64(MarkdownHighlighter::changeBudgetMs + 1) << true << 1;
}

void TestMarkdownHighlighter::aVeryLongLineIsColouredAndLaidOutOnce()
{
    QFETCH(qint64, millisecondsPerReading);
    QFETCH(bool, sentToSlice);
    QFETCH(int, laterPasses);
    QString note = u"# Tagi\n\n"_qs;
    for (int t = 0; t < 100'000; ++t)
        note += u"#t%1 "_qs.arg(t);
    QTextDocument doc;
    auto *layout = new CountingLayout(&doc);
    doc.setDocumentLayout(layout);
    MarkdownHighlighter highlighter(doc, testStyle());
    highlighter.setVisibleRange([] { return std::pair{0, 3000}; });
    // Time stands still, or each reading finds the change past its budget.
    qint64 now = 0;
    highlighter.setClock([&now, millisecondsPerReading] { return now += millisecondsPerReading; });
    doc.setPlainText(note);
    QCOMPARE(highlighter.hasPendingWork(), sentToSlice);
    layout->passes = 0;
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter.hasPendingWork(), 60000);
    QCOMPARE(layout->passes, laterPasses);

    const QTextBlock line = doc.findBlockByNumber(2);
    // The line shows the colours the rules give it, from end to end.
    const auto coloured = [&] {
        const LineResult expected = highlightLine(
            line.text(), LineState::fromInt(line.previous().userState()), false);
        const MarkdownEditorStyle style = testStyle();
        for (const StyleRun &run : expected.runs) {
            for (qsizetype at : {run.start, run.start + run.length / 2, run.start + run.length - 1})
                if (foregroundAt(line, int(at)) != colourOf(run.style.color, style))
                    return false;
        }
        return !expected.runs.isEmpty();
    };
    QVERIFY(coloured());
    layout->passes = 0;
    typeAt(doc, line.position() + int(line.length() / 2), u"x"_qs);
    QVERIFY(!highlighter.hasPendingWork());
    QVERIFY(coloured());
    QCOMPARE(layout->passes, 1);
}

QTEST_MAIN(TestMarkdownHighlighter)
#include "tst_markdownhighlighter.moc"
