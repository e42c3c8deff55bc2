#include "Assistant/Formatting/GrowingReplyHtml.h"
#include "Assistant/Formatting/InlineMarkdown.h"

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
        QTest::newRow("link inside a link label") << "[a [b](https://b.pl) c](https://a.pl)"
                                                  << "<a href=\"https://a.pl\">a <a "
                                                     "href=\"https://b.pl\">b</a> c</a>";
        QTest::newRow("emphasis stays inside a label") << "*a [b* c](https://a.pl)"
                                                       << "*a <a href=\"https://a.pl\">b* c</a>";
        QTest::newRow("second angle bracket ends no address") << "<<https://a.pl>"
                                                              << "&lt;<a href=\"https://a.pl\">"
                                                                 "https://a.pl</a>";
        QTest::newRow("rule of three") << "*a**b*"
                                       << "<i>a**b</i>";
        QTest::newRow("escaped bracket inside a label") << "[a\\]b](https://a.pl)"
                                                        << "<a href=\"https://a.pl\">a]b</a>";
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

    // A reply is untrusted: whatever it holds, eight times the text may take
    // about eight times the work, never the square of it.
    void workGrowsInProportion_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("opening brackets") << "["
                                          << ""
                                          << "";
        QTest::newRow("opening angle brackets") << "<"
                                                << ""
                                                << "";
        QTest::newRow("angle brackets before one closing") << "<http:"
                                                           << ""
                                                           << ">";
        QTest::newRow("labels before unclosed parentheses") << "[a]("
                                                            << ""
                                                            << "";
        QTest::newRow("closing stars without openers") << "a* "
                                                       << ""
                                                       << "";
        QTest::newRow("opening stars without closers") << "*a "
                                                       << ""
                                                       << "";
        QTest::newRow("arithmetic") << "a * b = 2* c "
                                    << ""
                                    << "";
        QTest::newRow("strikethrough runs of three") << "~~~a "
                                                     << ""
                                                     << "";
        QTest::newRow("long runs of stars") << "*"
                                            << "a"
                                            << "*";
        QTest::newRow("nested links") << "["
                                      << "a"
                                      << "](https://a.pl)";
        QTest::newRow("nested emphasis") << "*a _b "
                                         << "c"
                                         << " d_ e*";
    }
    void workGrowsInProportion()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, middle);
        QFETCH(QString, suffix);
        const auto work = [&](int n) {
            qint64 steps = 0;
            InlineMarkdown::toHtml(prefix.repeated(n) + middle + suffix.repeated(n), steps);
            return steps;
        };
        const qint64 small = work(1000);
        const qint64 large = work(8000);
        QVERIFY(small > 0);
        QVERIFY2(
            large <= 10 * small,
            qPrintable(QStringLiteral("%1 steps for 1000, %2 for 8000").arg(small).arg(large)));
    }

    // The bubble and the result panel format the reply line by line; a line
    // is the same HTML on its own as inside the whole reply.
    void linesFormatAlone()
    {
        const QString reply = QStringLiteral("*a*  b \r\n\t`c`\n[d](https://a.pl) \r\n ~~e~~\r");
        QString joined;
        qint64 work = 0;
        const QStringList lines = reply.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QStringView line = lines.at(i);
            if (i + 1 < lines.size() && line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (i > 0)
                joined += QLatin1String("<br>");
            joined += InlineMarkdown::lineToHtml(line, work);
        }
        QCOMPARE(joined, InlineMarkdown::toHtml(reply));
    }

    // A streamed reply shows the same HTML as the whole reply at every step,
    // also when a line break arrives split in two chunks or a new reply
    // replaces the old one.
    void growingReplyShowsWhatTheWholeReplyWould()
    {
        const QStringList chunks{QStringLiteral("**a** b\r"),
                                 QStringLiteral("\n`c"),
                                 QStringLiteral("` [d](https://a.pl)\n"),
                                 QStringLiteral("\n*e"),
                                 QStringLiteral("*  \n"),
                                 QStringLiteral("~~f~~")};
        GrowingReplyHtml growing;
        QString reply;
        for (const QString &chunk : chunks) {
            reply += chunk;
            QCOMPARE(growing.html(reply), InlineMarkdown::toHtml(reply));
        }
        for (const QString &other :
             {QStringLiteral("x *y*\nz"), QStringLiteral("x"), QStringLiteral("q\n_r_")})
            QCOMPARE(growing.html(other), InlineMarkdown::toHtml(other));
    }

    // Formatting a reply chunk by chunk redoes only its last line: eight
    // times the lines take about eight times the work, never the square.
    void growingReplyWorkGrowsInProportion()
    {
        const auto work = [](int lines) {
            GrowingReplyHtml growing;
            QString reply;
            for (int i = 0; i < lines; ++i) {
                for (const char *chunk : {"Line [a](https://a.pl", ") **b", "** c", "\n"}) {
                    reply += QLatin1String(chunk);
                    growing.html(reply);
                }
            }
            return growing.work();
        };
        const qint64 small = work(250);
        const qint64 large = work(2000);
        QVERIFY2(large <= 10 * small,
                 qPrintable(
                     QStringLiteral("%1 steps for 250 lines, %2 for 2000").arg(small).arg(large)));
    }
};

QTEST_GUILESS_MAIN(InlineMarkdownTest)
#include "tst_inlinemarkdown.moc"
