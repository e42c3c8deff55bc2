#include "Assistant/InlineMarkdown.h"

#include <QtTest>

class InlineMarkdownTest : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("html");
        QTest::newRow("strong") << "a **b** c"
                                << "a <b>b</b> c";
        QTest::newRow("strong with underscores") << "__b__"
                                                 << "<b>b</b>";
        QTest::newRow("emphasis") << "*i* and _j_"
                                  << "<i>i</i> and <i>j</i>";
        QTest::newRow("strong inside emphasis") << "***x***"
                                                << "<i><b>x</b></i>";
        QTest::newRow("code") << "run `ls -l` now"
                              << "run <code>ls -l</code> now";
        QTest::newRow("code keeps its stars and escapes") << "`**a** <b>`"
                                                          << "<code>**a** &lt;b&gt;</code>";
        QTest::newRow("double backticks") << "``a ` b``"
                                          << "<code>a ` b</code>";
        QTest::newRow("strikethrough") << "~~old~~ new"
                                       << "<s>old</s> new";
        QTest::newRow("link") << "[strona](https://example.org/a?b=1&c=2)"
                              << "<a href=\"https://example.org/a?b=1&amp;c=2\">strona</a>";
        QTest::newRow("mail link") << "[pisz](mailto:a@b.pl)"
                                   << "<a href=\"mailto:a@b.pl\">pisz</a>";
        QTest::newRow("link text formatted") << "[**x**](http://a.pl)"
                                             << "<a href=\"http://a.pl\"><b>x</b></a>";
        QTest::newRow("javascript link not linked") << "[kliknij](javascript:alert(1))"
                                                    << "kliknij";
        QTest::newRow("file link not linked") << "[plik](file:///etc/passwd)"
                                              << "plik";
        QTest::newRow("relative link not linked") << "[spis](#spis)"
                                                  << "spis";
        QTest::newRow("quote in address escaped") << "[a](https://x.pl/\"onmouseover=\"x)"
                                                  << "a";
        QTest::newRow("autolink") << "<https://a.pl>"
                                  << "<a href=\"https://a.pl\">https://a.pl</a>";
        QTest::newRow("heading and list stay literal") << "# h\n- x"
                                                       << "# h<br>- x";
        QTest::newRow("numbered list stays") << "1. a\n2. b"
                                             << "1. a<br>2. b";
        QTest::newRow("script escaped") << "<script>alert('x')</script>"
                                        << "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;";
        QTest::newRow("html tag escaped") << "<b onclick=\"x\">b</b>"
                                          << "&lt;b onclick=&quot;x&quot;&gt;b&lt;/b&gt;";
        QTest::newRow("ampersand") << "a & b"
                                   << "a &amp; b";
        QTest::newRow("escaped star") << "\\*not\\*"
                                      << "*not*";
        QTest::newRow("unmatched stars stay") << "2 * 3 * 4"
                                              << "2 * 3 * 4";
        QTest::newRow("underscores inside words stay") << "snake_case_name"
                                                       << "snake_case_name";
        QTest::newRow("unclosed code stays") << "a `b"
                                             << "a `b";
        QTest::newRow("emphasis does not cross lines") << "*a\nb*"
                                                       << "*a<br>b*";
        QTest::newRow("spaces and blank lines kept") << "a  b\n\n  c"
                                                     << "a &nbsp;b<br><br>&nbsp;&nbsp;c";
        QTest::newRow("CRLF") << "a\r\nb"
                              << "a<br>b";
        QTest::newRow("brackets without a link") << "[a] (b)"
                                                 << "[a] (b)";
        QTest::newRow("Polish and emoji") << "**Zażółć** 👍"
                                          << "<b>Zażółć</b> 👍";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formats()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, html);
        QCOMPARE(InlineMarkdown::toHtml(markdown), html);
    }

    void neverLetsMarkupThrough_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("nested brackets") << "[<img src=x onerror=y>](https://a.pl)";
        QTest::newRow("code with tags") << "`</code><script>`";
        QTest::newRow("strike with tags") << "~~<i>~~";
        QTest::newRow("autolink with tag") << "<https://a.pl/<script>>";
    }
    void neverLetsMarkupThrough()
    {
        QFETCH(QString, markdown);
        const QString html = InlineMarkdown::toHtml(markdown);
        QVERIFY2(!html.contains(QLatin1String("<script")), qPrintable(html));
        QVERIFY2(!html.contains(QLatin1String("<img")), qPrintable(html));
        QVERIFY2(!html.contains(QLatin1String("<i>")) || html.contains(QLatin1String("</i>")),
                 qPrintable(html));
    }
};

QTEST_GUILESS_MAIN(InlineMarkdownTest)
#include "tst_inlinemarkdown.moc"
