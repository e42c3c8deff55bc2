/*
 * Pins down the HTML that MarkdownParserService builds for e-mail and standalone export. The
 * e-mail path inlines a style attribute into each known tag, because the page carries no style
 * sheet. It then resets code styles inside pre blocks and wraps the body in a page whose
 * typography comes from a theme. The constants repeat the service's style strings byte for byte,
 * and expected outputs are assembled from them, so any change to the service's styling must be
 * mirrored here.
 */
#include "Rendering/MarkdownParserService.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QString h2Style =
    "color:#111111;font-size:1.5em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em;"
    "border-bottom:1px solid #F0F0F0;padding-bottom:0.3em";
const QString linkStyle = "color:#007AFF;text-decoration:none";
const QString pStyle = "margin:1em 0";
const QString preStyle =
    "background-color:#F0F0F0;padding:16px;border-radius:8px;overflow-x:auto;margin:1em 0";
const QString preCodeStyle = "background:none;padding:0;color:#1A1A1A;font-size:0.9em";
const QString thStyle = "border:1px solid #E0E0E0;padding:8px 12px;text-align:left;font-weight:600;"
                        "background-color:#F8F8F8";
const QString hrStyle = "border:none;border-top:1px solid #E0E0E0;margin:2em 0";

// The theme's monospace family comes first, quoted, ahead of the fixed fallbacks. For example,
// codeStyle("Fira Code") begins "font-family:'Fira Code', 'SF Mono', …".
QString codeStyle(const QString &mono)
{
    return "font-family:'" + mono +
        "', 'SF Mono', Menlo, Consolas, monospace;background-color:#F0F0F0;"
        "color:#D63384;padding:2px 6px;border-radius:4px;font-size:0.9em";
}

// Only these four fields are set; every other field keeps its default.
Theme::ThemeTypography typography(const QString &font, const QString &mono, double size,
                                  double lineHeight)
{
    Theme::ThemeTypography t;
    t.fontFamily = font;
    t.monoFontFamily = mono;
    t.baseFontSize = size;
    t.lineHeight = lineHeight;
    return t;
}

} // namespace

class EmailPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void inlinesStyles_data();
    void inlinesStyles();
    void resetsOnlyCodeInsidePre();
    void emailPage();
    void emailBodyTypography_data();
    void emailBodyTypography();
    void standalonePage();
};

// Each row pairs input HTML with the exact expected output. A new style attribute goes straight
// after the tag name, before any existing attributes. An existing double-quoted style is extended
// after a single semicolon, never a doubled one. Tag names match in any case but must match whole.
void EmailPageTest::inlinesStyles_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("styled");

    QTest::newRow("heading and its anchor") << "<h2 id=\"intro\"><a name=\"intro\"></a>Intro</h2>"
                                            << "<h2 style=\"" + h2Style +
            "\" id=\"intro\"><a style=\"" + linkStyle + "\" name=\"intro\"></a>Intro</h2>";
    QTest::newRow("fenced code with language gets the reset")
        << "<pre><code class=\"language-sql\">x</code></pre>"
        << "<pre style=\"" + preStyle + "\"><code style=\"" + preCodeStyle +
            "\" class=\"language-sql\">x</code></pre>";
    QTest::newRow("inline code keeps the theme's monospace family first")
        << "<p>a <code>b</code></p>"
        << "<p style=\"" + pStyle + "\">a <code style=\"" + codeStyle("Fira Code") +
            "\">b</code></p>";
    QTest::newRow("existing style is extended") << "<p style=\"color:red\">x</p>"
                                                << "<p style=\"color:red;" + pStyle + "\">x</p>";
    QTest::newRow("existing style ending in a semicolon")
        << "<p style=\"color:red;\">x</p>"
        << "<p style=\"color:red;" + pStyle + "\">x</p>";
    QTest::newRow("upper-case tags are styled")
        << "<P>x</P><HR>"
        << "<P style=\"" + pStyle + "\">x</P><HR style=\"" + hrStyle + "\">";
    // "pre" and "thead" must not pick up the p and th rules. The table gets its own style, while
    // thead and tr get none.
    QTest::newRow("pre is not a p, thead is not a th")
        << "<table>\n<thead>\n<tr>\n<th>A</th>"
        << "<table style=\"border-collapse:collapse;width:100%;margin:1em 0\">\n<thead>\n<tr>\n<th style=\"" +
            thStyle + "\">A</th>";
    QTest::newRow("tags outside the table keep no style")
        << "<strong>a</strong><em>b</em><br>\n<input type=\"checkbox\">"
        << "<strong>a</strong><em>b</em><br>\n<input type=\"checkbox\">";
    // A tag that never closes is copied through unchanged.
    QTest::newRow("tag without closing bracket left alone") << "<p class=\"x\""
                                                            << "<p class=\"x\"";
    QTest::newRow("single-quoted style left alone")
        << "<p style='color:red' data-x=\"style=\">x</p>"
        << "<p style='color:red' data-x=\"style=\">x</p>";
    // Any style attribute the service does not extend also stops it from adding one, so these tags
    // stay exactly as they are.
    QTest::newRow("style in single quotes, without quotes or in capitals gets no second one")
        << "<p style='color:red'>a</p><li style=color:red>b</li><td STYLE=\"color:red\">c</td>"
        << "<p style='color:red'>a</p><li style=color:red>b</li><td STYLE=\"color:red\">c</td>";
    // "data-style" is a different attribute, so the p still gets its style, inserted before it.
    QTest::newRow("an attribute ending in style is no style")
        << "<p data-style='x'>a</p>"
        << "<p style=\"" + pStyle + "\" data-style='x'>a</p>";
    // Quoted values are skipped while scanning a tag, so "<p x" inside the title neither starts a
    // tag nor ends the outer one.
    QTest::newRow("tag name inside another tag's attribute is no tag")
        << "<p title=\"<p x\">t</p><p>u</p>"
        << "<p style=\"" + pStyle + "\" title=\"<p x\">t</p><p style=\"" + pStyle + "\">u</p>";
    QTest::newRow("closing bracket inside a quoted value does not end the tag")
        << "<p title='a>b' style=\"color:red\">x</p>"
        << "<p title='a>b' style=\"color:red;" + pStyle + "\">x</p>";
    QTest::newRow("style text inside another attribute is no style")
        << "<a title='style=\"x\"' href=\"y\">z</a>"
        << "<a style=\"" + linkStyle + "\" title='style=\"x\"' href=\"y\">z</a>";
    // The first tag runs to the first ">" outside quotes, so the next two "<p" are read as its
    // attributes and only one style is inserted.
    QTest::newRow("unclosed tags at line starts read as attributes of the first")
        << "<p \n<p \n<p>x</p>"
        << "<p style=\"" + pStyle + "\" \n<p \n<p>x</p>";
    // The opening quote after title never closes, so everything from that tag to the end of the
    // text is left as is, while the earlier p is still styled.
    QTest::newRow("a value the text ends inside leaves the rest alone")
        << "<p>a</p><p title=\"x><p>b</p>"
        << "<p style=\"" + pStyle + "\">a</p><p title=\"x><p>b</p>";
    // A browser reads "<p&nbsp;title=x>" as one tag named "p&nbsp;title=x".
    QTest::newRow("only HTML white space ends a tag's name")
        << QString::fromUtf16(u"<p\u00A0title=\"x\">a</p><p\u000Bx>b</p><p\u2028x>c</p><p\fclass=\"y\">d</p>")
        << QString::fromUtf16(u"<p\u00A0title=\"x\">a</p><p\u000Bx>b</p><p\u2028x>c</p><p\fstyle=\"") +
            pStyle + "\" class=\"y\">d</p>";
    // A no-break space is not HTML white space, so the attribute here is named "style" followed by
    // that character, and a real style attribute is added in front of it.
    QTest::newRow("only HTML white space ends an attribute's name")
        << QString::fromUtf16(u"<p style\u00A0=\"color:red\">x</p>")
        << "<p style=\"" + pStyle + QString::fromUtf16(u"\" style\u00A0=\"color:red\">x</p>");
    QTest::newRow("every item of a list")
        << "<ul>\n<li>a</li>\n<li>b</li>\n</ul>"
        << "<ul style=\"padding-left:2em\">\n<li style=\"margin:0.25em 0\">a</li>\n"
           "<li style=\"margin:0.25em 0\">b</li>\n</ul>";
}

// The monospace family passed here is why rows expect codeStyle("Fira Code").
void EmailPageTest::inlinesStyles()
{
    QFETCH(QString, html);
    QFETCH(QString, styled);
    QCOMPARE(MarkdownParserService::inlineEmailStyles(html, "Fira Code"), styled);
}

// The lower-case pre whose code follows its opening tag directly has that code's style replaced
// with preCodeStyle. The upper-case PRE, with white space before its code, keeps "y", and code
// outside any pre keeps "z".
void EmailPageTest::resetsOnlyCodeInsidePre()
{
    const QString html =
        "<PRE style=\"x\">\n  <code style=\"y\">a</code></PRE>"
        "<pre style=\"x\"><code style=\"y\">b</code></pre><code style=\"z\">c</code>";
    QCOMPARE(MarkdownParserService::resetPreCodeStyles(html),
             "<PRE style=\"x\">\n  <code style=\"y\">a</code></PRE>"
             "<pre style=\"x\"><code style=\"" +
                 preCodeStyle + "\">b</code></pre><code style=\"z\">c</code>");
    // Input without any pre comes back unchanged.
    QCOMPARE(MarkdownParserService::resetPreCodeStyles("<p>none</p>"), "<p>none</p>");
}

// Markdown is rendered and wrapped. The title is escaped for &, <, > and the double quote. The
// body tag carries the typography as 'Inter', 15px and 1.6, and the content sits in a 680px-wide
// white column. Inline code gets codeStyle, while the fenced block's code gets the pre reset
// instead.
void EmailPageTest::emailPage()
{
    const QString body = MarkdownParserService().renderHTML("Hi `x`\n\n```\ny\n```\n");
    const QString page = MarkdownParserService::emailDocument(
        "Tom & <Jerry> \"1\"", body, typography("Inter", "Fira Code", 15.0, 1.6));
    const QString expected =
        "<!DOCTYPE html>\n<html>\n<head>\n"
        "    <meta charset=\"utf-8\">\n"
        "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "    <title>Tom &amp; &lt;Jerry&gt; &quot;1&quot;</title>\n"
        "</head>\n"
        "<body style=\"margin:0;padding:0;background-color:#f5f5f5;font-family:'Inter', -apple-system, "
        "BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, sans-serif;font-size:15px;line-height:1.6;"
        "color:#1A1A1A;\">\n"
        "    <div style=\"max-width:680px;margin:0 auto;padding:32px 24px;background-color:#ffffff;\">\n"
        "        <p style=\"" +
        pStyle + "\">Hi <code style=\"" + codeStyle("Fira Code") +
        "\">x</code></p>\n"
        "<pre style=\"" +
        preStyle + "\"><code style=\"" + preCodeStyle +
        "\">y\n</code></pre>\n\n"
        "    </div>\n</body>\n</html>";
    QCOMPARE(page, expected);
}

// The font size is written as a whole number truncated toward zero: 14.9 gives 14 and -3.7 gives
// -3. The line height keeps its decimals, and a whole value gains ".0", so 2.0 gives "2.0".
// Not-a-number falls back to 15 and 1.6. An infinite or huge size clamps to the 64-bit integer
// range, and a negative infinite line height falls back to 1.6. When the names contain a double
// quote, an apostrophe or "&", the light theme's built-in families appear in place of both.
void EmailPageTest::emailBodyTypography_data()
{
    QTest::addColumn<Theme::ThemeTypography>("typography");
    QTest::addColumn<QString>("bodyStyleEnd");
    QTest::addColumn<QString>("codeFont");

    const QString builtInFont = Theme::light().typography.fontFamily;
    const QString builtInMono = Theme::light().typography.monoFontFamily;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds the expected end of the body tag's line, from the font family through the closing
    // bracket.
    auto end = [](const QString &font, const QString &size, const QString &lineHeight) {
        return "font-family:'" + font +
            "', -apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, "
            "sans-serif;font-size:" +
            size + "px;line-height:" + lineHeight + ";color:#1A1A1A;\">";
    };

    QTest::newRow("fraction dropped, shortest line height")
        << typography("Inter", "Mono", 14.9, 1.25) << end("Inter", "14", "1.25") << "Mono";
    QTest::newRow("whole line height gets .0")
        << typography("Inter", "Mono", -3.7, 2.0) << end("Inter", "-3", "2.0") << "Mono";
    QTest::newRow("Polish font names pass") << typography("Łódź Sans", "Żółw Mono", 15, 1.6)
                                            << end("Łódź Sans", "15", "1.6") << "Żółw Mono";
    QTest::newRow("quote in a font name cannot leave the attribute")
        << typography("x\" onload=\"alert(1)", "y\"><script>", 15, 1.6)
        << end(builtInFont, "15", "1.6") << builtInMono;
    QTest::newRow("apostrophe or entity in a font name")
        << typography("a'b", "c&#39;d", 15, 1.6) << end(builtInFont, "15", "1.6") << builtInMono;
    QTest::newRow("not-a-number size and line height")
        << typography("Inter", "Mono", nan, nan) << end("Inter", "15", "1.6") << "Mono";
    QTest::newRow("infinite and huge sizes clamp")
        << typography("Inter", "Mono", inf, -inf) << end("Inter", "9223372036854775807", "1.6")
        << "Mono";
    QTest::newRow("size below the 64-bit range clamps")
        << typography("Inter", "Mono", -1e300, 1.6) << end("Inter", "-9223372036854775808", "1.6")
        << "Mono";
}

void EmailPageTest::emailBodyTypography()
{
    QFETCH(Theme::ThemeTypography, typography);
    QFETCH(QString, bodyStyleEnd);
    QFETCH(QString, codeFont);
    const QString page = MarkdownParserService::emailDocument("t", "<code>x</code>", typography);
    const QStringList lines = page.split('\n');
    QVERIFY2(lines.value(7).endsWith(bodyStyleEnd), qPrintable(lines.value(7)));
    QVERIFY2(lines.value(9).contains("<code style=\"" + codeStyle(codeFont) + "\">"),
             qPrintable(lines.value(9)));
}

// The title is escaped. The second argument goes verbatim into the first style element, so empty
// input gives "<style></style>", and a fixed layout sheet follows it. The body is indented by four
// spaces. The script catches clicks on links whose href starts with "#", decodes the id after it
// and, when an element with that id exists, scrolls to it smoothly instead of jumping.
void EmailPageTest::standalonePage()
{
    const QString page = MarkdownParserService::standaloneDocument("A & <B>", "", "<p>x</p>\n");
    const QString expected =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
        "    <meta charset=\"utf-8\">\n"
        "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "    <title>A &amp; &lt;B&gt;</title>\n"
        "    <style></style>\n"
        "    <style>\n"
        "        body { max-width: 800px; margin: 0 auto; padding: 40px 20px; }\n"
        "        @media (max-width: 600px) { body { padding: 20px 16px; } }\n"
        "        html { scroll-behavior: smooth; }\n"
        "    </style>\n"
        "</head>\n<body>\n"
        "    <p>x</p>\n\n"
        "    <script>\n"
        "        document.addEventListener('click', function(e) {\n"
        "            var link = e.target.closest('a[href^=\"#\"]');\n"
        "            if (!link) return;\n"
        "            var id = decodeURIComponent(link.getAttribute('href').substring(1));\n"
        "            var target = document.getElementById(id);\n"
        "            if (target) {\n"
        "                e.preventDefault();\n"
        "                target.scrollIntoView({ behavior: 'smooth' });\n"
        "            }\n"
        "        });\n"
        "    </script>\n</body>\n</html>";
    QCOMPARE(page, expected);
    // Non-empty CSS appears in the first style element unchanged.
    QVERIFY(MarkdownParserService::standaloneDocument("t", "body{color:red}", "")
                .contains("    <style>body{color:red}</style>\n"));
}

QTEST_GUILESS_MAIN(EmailPageTest)
#include "tst_emailpage.moc"
