/*
 * Checks MarkdownParserService from four sides: renderHTML on short notes, each row giving the
 * exact HTML expected; the static slugify, escapeAndAutolink and escapeHTML on their own; and a
 * corpus of fixture notes whose rendering is compared with stored HTML through Golden.
 * initTestCase isolates the standard paths before any row runs. Each data function adds rows of
 * input and expected output, and the matching slot fetches one row and compares the result of a
 * single call.
 */
#include "Rendering/MarkdownParserService.h"
#include "Support/Golden.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <QtTest>

class MarkdownParserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void rendersMarkup_data();
    void rendersMarkup();
    void slugify_data();
    void slugify();
    void autolinksBareAddresses_data();
    void autolinksBareAddresses();
    void escapesTheFourCharacters();
    void matchesTheRenderCorpus_data();
    void matchesTheRenderCorpus();
};

void MarkdownParserTest::rendersMarkup_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");

    // Equal headings get equal ids: no counter is added, so both carry "notes". Each heading
    // writes the slug twice, as its id and as an empty named anchor.
    QTest::newRow("two equal headings share one slug")
        << "# Notes\n\n## Notes"
        << "<h1 id=\"notes\"><a name=\"notes\"></a>Notes</h1>\n"
           "<h2 id=\"notes\"><a name=\"notes\"></a>Notes</h2>\n";
    // The slug lowercases, strips the accent from é and drops "!", and the spaces become hyphens:
    // "Café au lait!" gives "cafe-au-lait".
    QTest::newRow("heading with accents and punctuation")
        << "### Café au lait!"
        << "<h3 id=\"cafe-au-lait\"><a name=\"cafe-au-lait\"></a>Café au lait!</h3>\n";
    // Each space becomes a hyphen and the written hyphen is kept, so "a - b" gives "a---b", with
    // no collapsing.
    QTest::newRow("heading slug keeps inner hyphen runs")
        << "# a - b"
        << "<h1 id=\"a---b\"><a name=\"a---b\"></a>a - b</h1>\n";
    // A heading with no letters or digits still writes id and name, both empty.
    QTest::newRow("heading of punctuation only") << "# !!!"
                                                 << "<h1 id=\"\"><a name=\"\"></a>!!!</h1>\n";
    // The slug comes from the heading's plain text, so the backticks go while the code text "git"
    // stays.
    QTest::newRow("heading slug from plain text with code")
        << "## Use `git`"
        << "<h2 id=\"use-git\"><a name=\"use-git\"></a>Use <code>git</code></h2>\n";
    QTest::newRow("paragraph with emphasis, strong, strikethrough")
        << "*a* **b** ~~c~~"
        << "<p><em>a</em> <strong>b</strong> <del>c</del></p>\n";
    // A soft line break and a two-space hard break both render as "<br>" followed by a newline.
    QTest::newRow("soft and hard breaks look the same") << "one\ntwo  \nthree"
                                                        << "<p>one<br>\ntwo<br>\nthree</p>\n";
    // Straight quotes turn curly, "--" becomes an en dash, "---" an em dash, "..." an ellipsis and
    // the apostrophe a right single quote.
    QTest::newRow("smart punctuation in prose")
        << "\"Hi\" -- it's... done---ok"
        << "<p>\u201CHi\u201D \u2013 it\u2019s\u2026 done\u2014ok</p>\n";
    // Only "[x]" adds checked; the disabled checkbox and the class go on task items only, so the
    // plain item stays a bare li.
    QTest::newRow("task items in a bullet list")
        << "- [x] done\n- [ ] open\n- plain"
        << "<ul>\n<li class=\"task-list-item\"><input type=\"checkbox\" disabled checked> done</li>\n"
           "<li class=\"task-list-item\"><input type=\"checkbox\" disabled> open</li>\n"
           "<li>plain</li>\n</ul>\n";
    // In an ordered list the task marker is removed with no checkbox, and start is written even
    // when it is 1.
    QTest::newRow("task marker in an ordered list leaves no trace")
        << "1. [x] done"
        << "<ol start=\"1\">\n<li>done</li>\n</ol>\n";
    QTest::newRow("ordered list keeps its start")
        << "3. three\n4. four"
        << "<ol start=\"3\">\n<li>three</li>\n<li>four</li>\n</ol>\n";
    QTest::newRow("nested list follows the item text")
        << "- a\n  - b"
        << "<ul>\n<li>a<ul>\n<li>b</li>\n</ul>\n</li>\n</ul>\n";
    // Items of a loose list lose their paragraph wrapper, but the row below shows that an item's
    // second paragraph keeps its own.
    QTest::newRow("loose list items drop their paragraphs")
        << "- a\n\n- b"
        << "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n";
    QTest::newRow("second paragraph of an item keeps its paragraph")
        << "- a\n\n  b\n- c"
        << "<ul>\n<li>a<p>b</p>\n</li>\n<li>c</li>\n</ul>\n";
    QTest::newRow("block quote") << "> quoted"
                                 << "<blockquote>\n<p>quoted</p>\n</blockquote>\n";
    QTest::newRow("thematic break") << "---"
                                    << "<hr>\n";
    QTest::newRow("fenced code with language")
        << "```sql\nSELECT 1 < 2;\n```"
        << "<pre><code class=\"language-sql\">SELECT 1 &lt; 2;\n</code></pre>\n";
    QTest::newRow("fenced code without language") << "```\nx\n```"
                                                  << "<pre><code>x\n</code></pre>\n";
    QTest::newRow("indented code") << "    let x = \"1\""
                                   << "<pre><code>let x = &quot;1&quot;\n</code></pre>\n";
    // The alignment row is read as a delimiter only; no align or style attribute reaches the
    // cells.
    QTest::newRow("table with alignment writes no attributes")
        << "| A | B |\n|:--|--:|\n| 1 | *2* |"
        << "<table>\n<thead>\n<tr>\n<th>A</th>\n<th>B</th>\n</tr>\n</thead>\n<tbody>\n"
           "<tr>\n<td>1</td>\n<td><em>2</em></td>\n</tr>\n</tbody>\n</table>\n";
    QTest::newRow("table without body rows keeps an empty tbody")
        << "| A |\n|---|"
        << "<table>\n<thead>\n<tr>\n<th>A</th>\n</tr>\n</thead>\n<tbody>\n</tbody>\n</table>\n";
    // An empty destination is written as "#".
    QTest::newRow("link without destination") << "[text]()"
                                              << "<p><a href=\"#\">text</a></p>\n";
    // The destination's "&" and quotes are escaped in href, and link text that looks like an
    // address is not linked again inside the a element.
    QTest::newRow("link destination escaped, address text not linked twice")
        << "[https://a.b/?x=1&y=2](https://a.b/?x=1&y=\"2\")"
        << "<p><a href=\"https://a.b/?x=1&amp;y=&quot;2&quot;\">https://a.b/?x=1&amp;y=2</a></p>\n";
    // The image source keeps its raw "&" while the alt text is escaped.
    QTest::newRow("image keeps ampersand in source, escapes alt")
        << "![Tom & Jerry](pics/a.png?w=1&h=2)"
        << "<p><img src=\"pics/a.png?w=1&h=2\" alt=\"Tom &amp; Jerry\"></p>\n";
    QTest::newRow("image without source") << "![alt]()"
                                          << "<p><img src=\"\" alt=\"alt\"></p>\n";
    // Quotes in a source become &quot;, so the value cannot close the src attribute and add a new
    // one.
    QTest::newRow("image source cannot break out of its attribute")
        << "![a](<p\"onerror=\"x>)"
        << "<p><img src=\"p&quot;onerror=&quot;x\" alt=\"a\"></p>\n";
    QTest::newRow("code language cannot break out of its attribute")
        << "```x\"onclick=\"y\nz\n```"
        << "<pre><code class=\"language-x&quot;onclick=&quot;y\">z\n</code></pre>\n";
    QTest::newRow("ampersand without address") << "Tom & Jerry"
                                               << "<p>Tom &amp; Jerry</p>\n";
    // HTML blocks and inline tags pass through unchanged.
    QTest::newRow("html block copied unchanged") << "<div class=\"x\">\n<b>hi</b>\n</div>"
                                                 << "<div class=\"x\">\n<b>hi</b>\n</div>\n";
    QTest::newRow("inline html copied unchanged")
        << "a <span style=\"color:red\">b</span>"
        << "<p>a <span style=\"color:red\">b</span></p>\n";
    // A bare address stops before the closing parenthesis and the full stop that follow it.
    QTest::newRow("address in parentheses followed by a full stop")
        << "(see https://a.b/c)."
        << "<p>(see <a href=\"https://a.b/c\">https://a.b/c</a>).</p>\n";
    // A parenthesis pair that opens inside the address stays part of it.
    QTest::newRow("address ending in balanced parentheses")
        << "https://en.wiki.org/Foo_(bar) ok"
        << "<p><a href=\"https://en.wiki.org/Foo_(bar)\">https://en.wiki.org/Foo_(bar)</a> ok</p>\n";
    // Smart punctuation leaves an address alone, so "--" inside it is not turned into a dash.
    QTest::newRow("address with double hyphen as written")
        << "see https://a.b/x--y now"
        << "<p>see <a href=\"https://a.b/x--y\">https://a.b/x--y</a> now</p>\n";
    // Trailing dots fall outside the link, where they then become an ellipsis.
    QTest::newRow("address followed by dots keeps the ellipsis outside")
        << "go to https://a.b/c... then"
        << "<p>go to <a href=\"https://a.b/c\">https://a.b/c</a>\u2026 then</p>\n";
    QTest::newRow("address in straight quotes")
        << "say \"https://a.b/c\" -- now"
        << "<p>say \u201C<a href=\"https://a.b/c\">https://a.b/c</a>\u201D \u2013 now</p>\n";
    // Underscores inside an address are not read as emphasis.
    QTest::newRow("address split by emphasis markers is linked whole")
        << "https://a.b/x_y_z"
        << "<p><a href=\"https://a.b/x_y_z\">https://a.b/x_y_z</a></p>\n";
    // Non-ASCII letters in host and path are written as they are, and the comma after the address
    // ends it.
    QTest::newRow("Polish text and emoji around an address")
        << "Zażółć 😀 https://ą.pl/ść?q=ę, gęślą"
        << "<p>Zażółć 😀 <a href=\"https://ą.pl/ść?q=ę\">https://ą.pl/ść?q=ę</a>, gęślą</p>\n";
    // "@Note(kind: tip) { ... }" keeps only its body, rendered as ordinary Markdown.
    QTest::newRow("directive with body renders only its body")
        << "@Note(kind: tip) {\n**Body** text\n\n- item\n}\nafter"
        << "<p><strong>Body</strong> text</p>\n<ul>\n<li>item</li>\n</ul>\n<p>after</p>\n";
    QTest::newRow("directive without body disappears") << "before\n@Name\nafter"
                                                       << "<p>before</p>\n<p>after</p>\n";
    // Text that follows "@" on the same line keeps the line as a paragraph.
    QTest::newRow("mention at the start of a paragraph stays") << "@anna said hi"
                                                               << "<p>@anna said hi</p>\n";
    // Directive lines are only looked for outside code, both fenced and indented.
    QTest::newRow("no directive inside fenced code") << "```\n@Name\n```"
                                                     << "<pre><code>@Name\n</code></pre>\n";
    QTest::newRow("no directive inside indented code") << "    @Name"
                                                       << "<pre><code>@Name\n</code></pre>\n";
    // Empty input renders to an empty string, with no stray newline.
    QTest::newRow("empty text") << ""
                                << "";
}

void MarkdownParserTest::rendersMarkup()
{
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    QCOMPARE(MarkdownParserService().renderHTML(markdown), html);
}

void MarkdownParserTest::slugify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("slug");
    QTest::newRow("case and accents") << "Café au LAIT!"
                                      << "cafe-au-lait";
    QTest::newRow("underscore deleted") << "snake_case name"
                                        << "snakecase-name";
    QTest::newRow("white-space runs") << "  a \t b  "
                                      << "a-b";
    // Punctuation is deleted before white space is joined, so "a ! b" gives one hyphen; the
    // written "-" in "a - b" above stays.
    QTest::newRow("deleted punctuation does not split a run") << "a ! b"
                                                              << "a-b";
    // Hyphens are trimmed from both ends only; the inner "--" stays.
    QTest::newRow("hyphens trimmed, inner kept") << "--a--b--"
                                                 << "a--b";
    // Stripping marks leaves "ł", which has no canonical decomposition, so "Zażółć" gives
    // "zazołc".
    QTest::newRow("Polish letters") << "Zażółć Gęślą Jaźń"
                                    << "zazołc-gesla-jazn";
    // Emoji and "✓" are dropped while digits stay.
    QTest::newRow("emoji and digits") << "😀 Step 2 ✓"
                                      << "step-2";
    // Hangul and Greek letters stay; Greek loses its accent (ά to α), and Hangul comes back whole
    // after decomposition.
    QTest::newRow("non-Latin letters survive composition") << "한국어 Ελληνικά"
                                                           << "한국어-ελληνικα";
}

void MarkdownParserTest::slugify()
{
    QFETCH(QString, text);
    QFETCH(QString, slug);
    QCOMPARE(MarkdownParserService::slugify(text), slug);
}

void MarkdownParserTest::autolinksBareAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // With no address, only "<" and "&" are escaped here.
    QTest::newRow("no address") << "a < b & c"
                                << "a &lt; b &amp; c";
    // Trailing "?!" is left outside the link.
    QTest::newRow("trailing punctuation") << "https://a.b/c?!"
                                          << "<a href=\"https://a.b/c\">https://a.b/c</a>?!";
    // With a ")" directly after the address, the trailing full stop stays inside the link.
    QTest::newRow("punctuation not looked at after parentheses")
        << "(https://a.b/c.)"
        << "(<a href=\"https://a.b/c.\">https://a.b/c.</a>)";
    // "<" and "'" both end an address, and the text after it is escaped as usual.
    QTest::newRow("address ends at angle bracket and apostrophe")
        << "x https://a.b/<y> 'https://c.d/e'"
        << "x <a href=\"https://a.b/\">https://a.b/</a>&lt;y&gt; '<a href=\"https://c.d/e\">https://c.d/e</a>'";
    QTest::newRow("ampersand in address escaped in both places")
        << "https://a.b/?x=1&y=2"
        << "<a href=\"https://a.b/?x=1&amp;y=2\">https://a.b/?x=1&amp;y=2</a>";
    QTest::newRow("scheme alone is not an address") << "http:// and ftp://x"
                                                    << "http:// and ftp://x";
    QTest::newRow("two addresses")
        << "http://a https://b"
        << "<a href=\"http://a\">http://a</a> <a href=\"https://b\">https://b</a>";
    // A no-break space ends an address, although it does not end a tag name in HtmlTag.
    QTest::newRow("no-break space ends an address")
        << "https://a.b\u00A0c"
        << "<a href=\"https://a.b\">https://a.b</a>\u00A0c";
}

void MarkdownParserTest::autolinksBareAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(MarkdownParserService::escapeAndAutolink(text), html);
}

void MarkdownParserTest::escapesTheFourCharacters()
{
    // Only "<", ">", "\"" and "&" are escaped; the apostrophe stays, and an existing "&amp;" is
    // escaped again.
    QCOMPARE(MarkdownParserService::escapeHTML("<a href=\"x\">&amp;'</a>"),
             "&lt;a href=&quot;x&quot;&gt;&amp;amp;'&lt;/a&gt;");
}

QTEST_GUILESS_MAIN(MarkdownParserTest)
// Notes as users write them, each beside the HTML it renders to: a change
// to the writer shows up as a readable diff of the .html files (rewrite them
// on purpose with QF_UPDATE_GOLDENS=1).
void MarkdownParserTest::matchesTheRenderCorpus_data()
{
    QTest::addColumn<QString>("name");
    // Names are sorted, so the rows come in a stable order whatever order the directory lists them
    // in.
    const QDir corpus(TestEnvironment::fixturePath(QStringLiteral("render")));
    const QStringList notes = corpus.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    // Failing here when no notes are found keeps a missing or empty corpus from passing with zero
    // rows.
    QVERIFY(!notes.isEmpty());
    // The row is named after the file and carries its name without ".md": "a.md" gives "a".
    for (const QString &note : notes)
        QTest::newRow(qPrintable(note)) << note.chopped(3);
}

void MarkdownParserTest::matchesTheRenderCorpus()
{
    QFETCH(QString, name);
    QFile note(TestEnvironment::fixturePath(QStringLiteral("render/") + name + QStringLiteral(".md")));
    QVERIFY(note.open(QIODevice::ReadOnly));
    // The note is decoded as UTF-8, and the rendered HTML is encoded the same way for comparison.
    const QString html = MarkdownParserService().renderHTML(QString::fromUtf8(note.readAll()));
    QVERIFY(Golden::matches(QStringLiteral("render/") + name + QStringLiteral(".html"),
                            html.toUtf8()));
}

#include "tst_markdownparser.moc"
