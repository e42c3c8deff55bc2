/*
 * Tests the HTML page that PDF export prints. A golden file checks the whole page. The @page lines
 * are checked for each page size, and one test checks the choice between the theme's CSS and the
 * default print sheet. The title's escaping is checked both as a bare CSS string and as placed in
 * the @top-center margin box. The two helpers build a note and find one line of a page by its
 * trimmed start.
 */
#include "Export/PDFExporter.h"
#include "Export/PDFPage.h"
#include "Rendering/ThemeManager.h"
#include "Support/Golden.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

namespace {

// Each call gets a fresh random id from QUuid::createUuid, so two notes built here never share
// one.
Note note(const QString &title, const QString &content)
{
    Note n;
    n.id = QUuid::createUuid();
    n.title = title;
    n.content = content;
    return n;
}

// Lines are compared after trimming, so indentation does not matter for the search. The line
// itself comes back untrimmed, so the caller's comparison still checks the indentation. With no
// match, a null QString comes back, and it fails against any expected line.
QString lineStartingWith(const QString &page, const QString &start)
{
    for (const QString &line : page.split(u'\n')) {
        if (line.trimmed().startsWith(start))
            return line;
    }
    return QString();
}

} // namespace

class PdfPageTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test slot, so every test below sees the paths set by
    // isolateStandardPaths.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // The whole page, default print sheet, a title with an entity, quotes,
    // a backslash and an angle bracket, and a body that ends in a line feed.
    void goldenPage()
    {
        ExportOptions options;
        // With applyTheme off, the page carries the default print style sheet, so Theme::dark()
        // does not style this golden page.
        options.applyTheme = false;
        // The title keeps a literal "&amp;" and has quotes, an angle bracket, a backslash and an
        // apostrophe. The body ends in a line feed, so all of these are fixed in the golden file.
        const QString page = PDFExporter::page(note(QStringLiteral("Q&amp;A \"x\" <y> \\ 'z'"),
                                                    QStringLiteral("# Zażółć\n\nA *paragraph*.\n")),
                                               options, Theme::dark(), nullptr);
        QVERIFY(Golden::matches(QStringLiteral("export/pdf-page.html"), page.toUtf8()));
    }

    void pageSizes_data()
    {
        QTest::addColumn<PageSize>("size");
        QTest::addColumn<QString>("sizeLine");
        // The expected lines carry their twelve leading spaces, because the comparison below is
        // exact.
        QTest::newRow("A4") << PageSize::a4 << "            size: A4;";
        QTest::newRow("Letter") << PageSize::letter << "            size: Letter;";
        QTest::newRow("A5") << PageSize::a5 << "            size: A5;";
    }

    void pageSizes()
    {
        QFETCH(PageSize, size);
        QFETCH(QString, sizeLine);
        // With an empty title and empty third and fourth arguments, only the @page lines matter.
        // They must stay the seventh and eighth lines of the output, since they are read by index.
        const QStringList lines =
            PDFPage::build(QString(), size, QString(), QString()).split(u'\n');
        QCOMPARE(lines.at(6), sizeLine);
        QCOMPARE(lines.at(7), QStringLiteral("            margin: 2cm;"));
    }

    void themeOrDefaultSheet_data()
    {
        QTest::addColumn<bool>("applyTheme");
        QTest::newRow("theme") << true;
        QTest::newRow("default sheet") << false;
    }

    void themeOrDefaultSheet()
    {
        QFETCH(bool, applyTheme);
        ExportOptions options;
        options.applyTheme = applyTheme;
        const QString page = PDFExporter::page(note(QStringLiteral("T"), QString()), options,
                                               Theme::sepia(), nullptr);
        // The two checks together require exactly one sheet: the sepia theme's CSS when applyTheme
        // is true, the default print sheet when it is false.
        QCOMPARE(page.contains(ThemeManager::css(Theme::sepia())), applyTheme);
        QCOMPARE(page.contains(PDFPage::defaultPrintStyleSheet()), !applyTheme);
        // Backgrounds print either way, and an empty note gives an empty body.
        QVERIFY(page.contains(QStringLiteral("print-color-adjust: exact")));
        // An empty note body leaves only a line of four spaces between the body's opening tag and
        // "</body>".
        QVERIFY(page.endsWith(QStringLiteral(">\n    \n</body>\n</html>")));
    }

    void titleAsCssString_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("written");
        QTest::newRow("entity prints as written") << "R&amp;D"
                                                  << "R&amp;D";
        QTest::newRow("ampersand stays") << "Tom & Jerry"
                                         << "Tom & Jerry";
        // A double quote is escaped as \" so it cannot end the CSS string early, and the text
        // after it stays inside the string.
        QTest::newRow("quote cannot close the string") << "say \"hi\"; } body { color: red"
                                                       << "say \\\"hi\\\"; } body { color: red";
        QTest::newRow("backslash") << "C:\\dir"
                                   << "C:\\\\dir";
        // Breaks become CSS hex escapes ended by a space: "\n" gives "\A " and "\r\n" gives "\D \A
        // ".
        QTest::newRow("line breaks") << "one\ntwo\r\n3"
                                     << "one\\A two\\D \\A 3";
        // Each "<" becomes "\3C ", so the literal "</style>" never appears in the page.
        QTest::newRow("cannot end the style element") << "</style><script>"
                                                      << "\\3C /style>\\3C script>";
        // The string is double-quoted, so an apostrophe and non-ASCII letters pass unchanged.
        QTest::newRow("apostrophe and Polish") << "Ala's źdźbło"
                                               << "Ala's źdźbło";
        QTest::newRow("empty") << ""
                               << "";
    }

    void titleAsCssString()
    {
        QFETCH(QString, title);
        QFETCH(QString, written);
        QCOMPARE(PDFPage::cssString(title), written);
        const QString line =
            lineStartingWith(PDFPage::build(title, PageSize::a4, QString(), QString()),
                             QStringLiteral("@top-center"));
        // The whole margin-box line is compared, including its indentation and its font-size and
        // colour.
        QCOMPARE(line,
                 QStringLiteral("            @top-center { content: \"") + written +
                     QStringLiteral("\"; font-size: 10px; color: #888; }"));
    }
};

QTEST_GUILESS_MAIN(PdfPageTest)

#include "tst_pdfpage.moc"
