// How much text one rendering hands to cmark-gfm. The test program puts its
// own cmark_parser_feed in front of the library's (it is linked before the
// shared library, so the renderer's calls reach it first) and counts the
// bytes fed: a render that reads its text twice shows up as twice the bytes,
// whatever the machine's speed.
#include "Rendering/MarkdownParserService.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <cmark-gfm.h>
#include <dlfcn.h>

namespace {

qint64 fedBytes = 0;
int feeds = 0;

} // namespace

extern "C" void cmark_parser_feed(cmark_parser *parser, const char *buffer, size_t len)
{
    using Feed = void (*)(cmark_parser *, const char *, size_t);
    static const Feed next = reinterpret_cast<Feed>(dlsym(RTLD_NEXT, "cmark_parser_feed"));
    fedBytes += qint64(len);
    ++feeds;
    next(parser, buffer, len);
}

namespace {

QString prose(int paragraphs)
{
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text += QStringLiteral("Paragraph %1 with *emphasis*, a [link](https://a.pl/%1) and "
                               "\"quotes\" -- dashes.\n\n")
                    .arg(i);
    return text;
}

} // namespace

class RenderParseCountTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void readsTheTextOnce_data();
    void readsTheTextOnce();
    void readsAgainOnlyTheBlockWhoseAddressSmartPunctuationTouches();
    void readsDirectiveBodiesTogether();
};

void RenderParseCountTest::readsTheTextOnce_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");
    // A paragraph that runs into a directive line is read again without it.
    QTest::addColumn<QString>("readAgain");

    const QString body = prose(40);
    const QString bodyHtml = MarkdownParserService().renderHTML(body);
    const QString title = "<h1 id=\"title\"><a name=\"title\"></a>Title</h1>\n";
    QTest::newRow("no directive") << body << bodyHtml << QString();
    QTest::newRow("bare directives between blocks") << "@Intro\n\n" + body + "@Outro\n"
                                                    << bodyHtml << QString();
    QTest::newRow("directive bodies, nested")
        << "@Note(kind: tip) {\n\n" + body + "@Inner {\n# Title\n}\n}\n"
        << bodyHtml + title << QString();
    QTest::newRow("directive line inside a paragraph") << "@Note {\n" + body +
            "}\n" << bodyHtml << body.left(body.indexOf('\n') + 1);
    QTest::newRow("directive lines only inside code")
        << body + "```\n@Name\n```\n"
        << bodyHtml + "<pre><code>@Name\n</code></pre>\n"
        << QString();
    QTest::newRow("mentions that are no directives")
        << "@anna said hi\n\n" + body << "<p>@anna said hi</p>\n" + bodyHtml << QString();
}

void RenderParseCountTest::readsTheTextOnce()
{
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    QFETCH(QString, readAgain);
    fedBytes = 0;
    QCOMPARE(MarkdownParserService().renderHTML(markdown), html);
    QCOMPARE(fedBytes, markdown.toUtf8().size() + readAgain.toUtf8().size());
}

// An address that smart punctuation would change ("--" inside it) needs the
// text as written: only its own block is read a second time.
void RenderParseCountTest::readsAgainOnlyTheBlockWhoseAddressSmartPunctuationTouches()
{
    const QString touched = QStringLiteral("see https://a.b/x--y now\n");
    const QString markdown = prose(40) + touched + "\n" + prose(40) + "@Name\n";
    fedBytes = 0;
    const QString html = MarkdownParserService().renderHTML(markdown);
    QVERIFY(html.contains("<p>see <a href=\"https://a.b/x--y\">https://a.b/x--y</a> now</p>"));
    QCOMPARE(fedBytes, markdown.toUtf8().size() + touched.toUtf8().size());
}

QTEST_GUILESS_MAIN(RenderParseCountTest)
// Directive bodies written right below their opening lines (the lines
// taken into a paragraph by the whole text) are read again together, not
// one parse each, however many there are.
void RenderParseCountTest::readsDirectiveBodiesTogether()
{
    QString markdown;
    QString html;
    for (int i = 0; i < 30; ++i) {
        markdown += QStringLiteral("@Note {\nBody %1 with *emphasis* -- \"quoted\".\n}\n\n").arg(i);
        html += QStringLiteral("<p>Body %1 with <em>emphasis</em> – “quoted”.</p>\n").arg(i);
    }
    fedBytes = 0;
    feeds = 0;
    QCOMPARE(MarkdownParserService().renderHTML(markdown), html);
    QCOMPARE(feeds, 2);
}

#include "tst_renderparsecount.moc"
