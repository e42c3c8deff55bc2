/*
 * Tests the preview page builder and the scripts sent into a loaded page. A page is head text,
 * CSS, middle text, body and closing text joined in that order and checked against a golden
 * fixture. css() reads the CSS back only from a page whose head ends as the builder writes it. The
 * content security policy admits one script, named by the SHA-256 hash of the page's own inline
 * script. Script builders escape text for a JavaScript template literal, quote body addresses,
 * write numbers in their shortest round-trip form and pass link fragments as a JSON string.
 */
#include "Preview/PreviewPage.h"
#include "Preview/PreviewScripts.h"
#include "Support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

class PreviewPageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void pageMatchesTheGoldenText()
    {
        // The whole page is compared as text, so any change of whitespace or attribute in the
        // builder fails here.
        QFile golden(TestEnvironment::fixturePath(QStringLiteral("preview/page.html")));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(golden.readAll());

        const QString css =
            QStringLiteral("h1 { color: #336699; }\np > code { font-family: monospace; }");
        const QString body = QStringLiteral("<h1>Title</h1>\n<p>Zażółć <code>x</code></p>\n");
        const QString page = PreviewPage::build(css, body);
        QCOMPARE(page, expected);
        // The page is exactly these five pieces joined in this order, with nothing added between
        // them.
        QCOMPARE(PreviewPage::headText() + css + PreviewPage::middleText() + body +
                     PreviewPage::closingText(),
                 expected);
    }

    void emptyBodyLeavesTheContentElementEmpty()
    {
        const QString page = PreviewPage::build(QString(), QString());
        // The body goes straight between the tags of the content div, and the script follows on
        // the next line, indented four spaces.
        QVERIFY(page.contains(QStringLiteral("\n    <div id=\"content\"></div>\n    <script>")));
        QVERIFY(page.contains(QStringLiteral("<style></style>")));
        // Nothing, not even a newline, follows the closing text.
        QVERIFY(!page.endsWith(QLatin1Char('\n')));
    }

    void theCSSOfAPageIsReadBack_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("css");
        const QString css = QStringLiteral("body { color: #112233; }");
        // A body holding a "<style>" of its own does not mislead the read-back, which still finds
        // the theme CSS.
        QTest::newRow("preview page")
            << PreviewPage::build(css, QStringLiteral("<style>x{}</style>")) << true << css;
        QTest::newRow("empty CSS and body") << PreviewPage::build({}, {}) << true << QString();
        QTest::newRow("another page")
            << QStringLiteral("<html><head><style>a{}</style></head></html>") << false
            << QString();
        // Without the middle text after the CSS, nothing is read, rather than a guess at where the
        // CSS ends.
        QTest::newRow("head without its end") << PreviewPage::headText() + css << false
                                              << QString();
    }
    void theCSSOfAPageIsReadBack()
    {
        QFETCH(QString, page);
        QFETCH(bool, found);
        QFETCH(QString, css);
        const std::optional<QString> read = PreviewPage::css(page);
        QCOMPARE(read.has_value(), found);
        if (found)
            QCOMPARE(*read, css);
    }

    void policyAllowsExactlyThePageScript()
    {
        const QString page =
            PreviewPage::build(QStringLiteral("body{}"), QStringLiteral("<p>x</p>"));
        // 8 is the length of "<script>", so the hash covers exactly the UTF-8 bytes between the
        // two tags.
        const qsizetype open = page.indexOf(QStringLiteral("<script>")) + 8;
        const qsizetype close = page.indexOf(QStringLiteral("</script>"));
        const QByteArray script = page.mid(open, close - open).toUtf8();
        // The policy names the script by the base64 text of its SHA-256 digest.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(script, QCryptographicHash::Sha256).toBase64());

        const QString policy = PreviewPage::contentSecurityPolicy();
        QVERIFY(policy.contains(QStringLiteral("script-src 'sha256-%1';").arg(hash)));
        QVERIFY(policy.startsWith(QStringLiteral("default-src 'none';")));
        QVERIFY(!policy.contains(QStringLiteral("unsafe-eval")));
        // No "http" anywhere in the policy, so no source is named by a web address.
        QVERIFY(!policy.contains(QStringLiteral("http")));
        // Only one script-src, and nothing that lets inline handlers run.
        QCOMPARE(policy.count(QStringLiteral("script-src")), 1);
        QVERIFY(!policy.contains(QStringLiteral("unsafe-hashes")));
    }

    void textEscapesForATemplateLiteral_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << QStringLiteral("<p>x</p>")
                               << QStringLiteral("<p>x</p>");
        // Each backslash is doubled so that it stays literal inside backquotes.
        QTest::newRow("backslash")
            << QStringLiteral("a\\b") << QStringLiteral("a\\\\b");
        QTest::newRow("backquote") << QStringLiteral("<code>`</code>")
                                   << QStringLiteral("<code>\\`</code>");
        QTest::newRow("interpolation")
            << QStringLiteral("${name}") << QStringLiteral("\\${name}");
        // "$" and "{" apart start no interpolation, so they are left as they are.
        QTest::newRow("lone dollar and brace")
            << QStringLiteral("$ {x} $") << QStringLiteral("$ {x} $");
        // The backslashes added for a backquote or "${" are not doubled again.
        QTest::newRow("backslash before backquote")
            << QStringLiteral("\\`") << QStringLiteral("\\\\\\`");
        // Traced: the backslash is doubled to two, then "${" gets one of its own, leaving three
        // backslashes before "${".
        QTest::newRow("backslash before interpolation")
            << QStringLiteral("\\${") << QStringLiteral("\\\\\\${");
        // A template literal may span lines, so line breaks are not escaped.
        QTest::newRow("line breaks as they are")
            << QStringLiteral("a\nb\r\nc") << QStringLiteral("a\nb\r\nc");
        QTest::newRow("empty") << QString() << QString();
    }

    void textEscapesForATemplateLiteral()
    {
        QFETCH(QString, body);
        QFETCH(QString, escaped);
        QCOMPARE(PreviewScripts::escapeForTemplateLiteral(body), escaped);
        // Theme CSS is escaped the same way and assigned to the text of the first style element in
        // the head.
        QCOMPARE(PreviewScripts::replaceThemeCSS(body),
                 QStringLiteral("document.head.querySelector('style').textContent = `") + escaped +
                     QStringLiteral("`;"));
    }

    void bodyFetchQuotesItsAddress_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<std::optional<double>>("scroll");
        QTest::addColumn<QString>("script");
        // The address goes in double quotes, and with no scroll position there is no second
        // argument.
        QTest::newRow("body address")
            << QUrl(QStringLiteral("qfpage:body/1f0c")) << std::optional<double>()
            << QStringLiteral("fetchContent(\"qfpage:body/1f0c\");");
        QTest::newRow("with a scroll position")
            << QUrl(QStringLiteral("qfpage:body/1f0c")) << std::optional<double>(0.25)
            << QStringLiteral("fetchContent(\"qfpage:body/1f0c\", 0.25);");
    }

    void bodyFetchQuotesItsAddress()
    {
        QFETCH(QUrl, address);
        QFETCH(std::optional<double>, scroll);
        QFETCH(QString, script);
        QCOMPARE(PreviewScripts::fetchContent(address, scroll), script);
    }

    void numbersUseTheShortestRoundTripForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole numbers keep ".0", so every number reads as a floating-point value.
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("one") << 1.0 << QStringLiteral("1.0");
        QTest::newRow("half") << 0.5 << QStringLiteral("0.5");
        // Values below 0.0001 switch to exponent form with at least two exponent digits. So do
        // large ones like 1e16, whose exponent carries a plus sign.
        QTest::newRow("tiny") << 1e-05 << QStringLiteral("1e-05");
        QTest::newRow("tiny with digits") << 1.5e-07 << QStringLiteral("1.5e-07");
        QTest::newRow("smallest fixed") << 0.0001 << QStringLiteral("0.0001");
        // Seventeen digits here, because that is the shortest text that reads back as the same
        // double.
        QTest::newRow("sum") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
        QTest::newRow("third") << 1.0 / 3.0 << QStringLiteral("0.3333333333333333");
        QTest::newRow("whole") << 250.0 << QStringLiteral("250.0");
        QTest::newRow("mixed") << 12.375 << QStringLiteral("12.375");
        QTest::newRow("large") << 1e16 << QStringLiteral("1e+16");
        QTest::newRow("negative") << -0.25 << QStringLiteral("-0.25");
    }

    void numbersUseTheShortestRoundTripForm()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PreviewScripts::number(value), text);
        // scrollToPercent embeds the number exactly as number() writes it.
        QCOMPARE(PreviewScripts::scrollToPercent(value),
                 QStringLiteral("scrollToPercent(%1);").arg(text));
    }

    void fragmentScriptCannotBeBrokenOutOf_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::newRow("plain") << QStringLiteral("intro");
        QTest::newRow("apostrophe") << QStringLiteral("it's");
        // Each of these rows tries to end the string early: with either quote kind, with a
        // backslash before a quote, or with a raw line break.
        QTest::newRow("quote and call") << QStringLiteral("x\");alert(1);//");
        QTest::newRow("apostrophe and call") << QStringLiteral("x');alert(1);//");
        QTest::newRow("backslash before apostrophe") << QStringLiteral("a\\');alert(1);//");
        QTest::newRow("line break") << QStringLiteral("a\nalert(1)");
        QTest::newRow("unicode") << QStringLiteral("zażółć");
    }

    void fragmentScriptCannotBeBrokenOutOf()
    {
        QFETCH(QString, fragment);
        const QString script = PreviewScripts::scrollToFragment(fragment);
        // The script must be exactly this one call with one double-quoted argument. Dots match
        // line breaks, so a raw newline in the argument still matches here and is caught by the
        // checks below.
        static const QRegularExpression shape(
            QStringLiteral(
                "^document\\.getElementById\\((\".*\")\\)\\?\\.scrollIntoView\\(\\{behavior:'smooth'\\}\\);$"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = shape.match(script);
        QVERIFY2(match.hasMatch(), qPrintable(script));
        // The argument is one JSON string that reads back as the fragment.
        const QJsonDocument parsed =
            QJsonDocument::fromJson(("[" + match.captured(1) + "]").toUtf8());
        QVERIFY(parsed.isArray());
        QCOMPARE(parsed.array().size(), 1);
        QCOMPARE(parsed.array().at(0).toString(), fragment);
        // A line break in the fragment must appear escaped, never raw.
        QVERIFY(!match.captured(1).contains(QLatin1Char('\n')));
    }
};

QTEST_GUILESS_MAIN(PreviewPageTest)
#include "tst_previewpage.moc"
