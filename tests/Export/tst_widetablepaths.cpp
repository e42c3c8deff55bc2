/*
 * Builds one markdown table of 3000 columns and sends it down five output paths, then checks each
 * output. For each path it checks that every header, body and short-row cell appears in order. The
 * stray paragraph after the table must appear once, and the delimiter row must not appear. Each
 * path is a Path function held in a data row. wordsOf pulls the cell words out of any output, HTML
 * or plain, by their stem.
 */
#include "Export/EmailComposer.h"
#include "Export/XhtmlChapter.h"
#include "Platform/MarkdownDocument.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/MarkdownPlainTextRenderer.h"
#include "Rendering/NoteHtmlBody.h"
#include "Rendering/Theme.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <functional>
#include <optional>

// A table of thousands of columns is a table on every path a note takes:
// the preview's HTML, the plain text, the e-mail page and its text, the
// EPUB chapter. Every cell is there, in its order.
namespace {

// For example, row(3, "h") gives "|h0|h1|h2|\n".
QString row(int cells, const QString &stem)
{
    QString text;
    for (int index = 0; index < cells; ++index)
        text += QStringLiteral("|%1%2").arg(stem).arg(index);
    return text + QStringLiteral("|\n");
}

QString body(const QString &markdown)
{
    return NoteHtmlBody::build(MarkdownParserService(), markdown, {});
}

QString emailPage(const QString &markdown)
{
    return MarkdownParserService::emailDocument(QStringLiteral("Table"), body(markdown),
                                                Theme::light().typography);
}

// The words that start with `stem`, in their order.
QStringList wordsOf(const QString &text, const QString &stem)
{
    // Static, so compiled once. It matches letters followed by digits, so wordsOf("|h0|b0|h1|",
    // "h") gives ["h0", "h1"].
    static const QRegularExpression word(QStringLiteral("[a-z]+[0-9]+"));
    QStringList found;
    for (const QRegularExpressionMatch &match : word.globalMatch(text)) {
        if (match.captured().startsWith(stem))
            found << match.captured();
    }
    return found;
}

using Path = std::function<QString(const QString &)>;

} // namespace

// Registering Path with the meta-type system lets QTest store it in a data column.
Q_DECLARE_METATYPE(Path)

class WideTablePathsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void everyCellOnEveryPath_data()
    {
        QTest::addColumn<Path>("path");
        // Whether the path writes HTML, whose cells are counted.
        QTest::addColumn<bool>("html");
        QTest::newRow("preview") << Path(body) << true;
        QTest::newRow("plain text") << Path([](const QString &markdown) {
            return MarkdownPlainTextRenderer().render(MarkdownDocument::parse(markdown));
        }) << false;
        QTest::newRow("e-mail page") << Path(emailPage) << true;
        QTest::newRow("e-mail text") << Path([](const QString &markdown) {
            // plainText returns an optional. An empty result stands in for failure, which then
            // fails the cell comparison instead of throwing.
            return EmailComposer::plainText(emailPage(markdown)).value_or(QString());
        }) << false;
        QTest::newRow("EPUB chapter") << Path([](const QString &markdown) {
            return XhtmlChapter(body(markdown)).body();
        }) << true;
    }

    void everyCellOnEveryPath()
    {
        QFETCH(Path, path);
        QFETCH(bool, html);
        const int columns = 3000;
        // The table has a header row h0…h2999, a left-aligned delimiter row, a full body row
        // b0…b2999 and a short row s0…s1499. A blank line and the paragraph "after1" follow it.
        const QString markdown = row(columns, QStringLiteral("h")) +
            QString(QStringLiteral("|:-")).repeated(columns) + QStringLiteral("|\n") +
            row(columns, QStringLiteral("b")) + row(columns / 2, QStringLiteral("s")) +
            QStringLiteral("\nafter1\n");
        const QString out = path(markdown);
        for (const QString &stem : {QStringLiteral("h"), QStringLiteral("b"), QStringLiteral("s")}) {
            QStringList expected;
            // The short row has only columns / 2 = 1500 cells to find.
            for (int index = 0; index < (stem == u's' ? columns / 2 : columns); ++index)
                expected << stem + QString::number(index);
            QCOMPARE(wordsOf(out, stem), expected);
        }
        // "after1" appears exactly once, so the paragraph survives outside the table.
        QCOMPARE(wordsOf(out, QStringLiteral("after")), QStringList{QStringLiteral("after1")});
        QVERIFY(!out.contains(QStringLiteral(":-")));
        if (html) {
            // The header gives 3000 th cells. The td count is 2 × 3000 = 6000, so the 1500-cell
            // short row must be padded to the full width.
            QCOMPARE(out.count(QStringLiteral("</th>")), columns);
            QCOMPARE(out.count(QStringLiteral("</td>")), 2 * columns);
        }
    }
};

// Uses QTEST_MAIN rather than the GUI-less variant used for the PDF test.
QTEST_MAIN(WideTablePathsTest)
#include "tst_widetablepaths.moc"
