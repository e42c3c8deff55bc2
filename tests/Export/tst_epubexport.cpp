/*
 * Exercises EPUB export from several sides: the list and contents of the files a book is made of,
 * table-of-contents extraction and its heading ids, and XhtmlChapter's rewriting of HTML into
 * well-formed XHTML. It also checks that deep or reshaped raw HTML keeps its words, the style
 * sheet choice, the fallback titles, the zip layout, that packing writes nothing to disk, and that
 * epubcheck accepts the books. Most tests call EPUBExporter::bookFiles on a Note from note() and
 * read entry 5, the chapter. booksPassEpubcheck writes numbered books into the shared directory
 * and runs epubcheck, which initTestCase locates once.
 */
#include "Export/EPUBExporter.h"
#include "Export/XhtmlChapter.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/ThemeManager.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Support/Golden.h"
#include "Support/RawHtmlShapes.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Builds a Note with a fixed id and a fixed UTC modification time, so the generated files are
// byte-identical from run to run, as the golden comparison needs.
Note note(const QString &title, const QString &content)
{
    Note n;
    n.id = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
    n.title = title;
    n.content = content;
    n.modifiedAt = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6, 789), Qt::UTC);
    return n;
}

QByteArray pngBytes(Qt::GlobalColor color)
{
    // A 3×3 image of one colour, encoded as PNG in memory. Blue and green give two different
    // images, one for the stored attachment and one for the local file.
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads a little-endian 16-bit field, the byte order zip headers use. The caller must keep at + 2
// within bytes.
quint16 le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

using Entries = QList<EPUBExporter::TOCEntry>;

// Raw HTML lines that open an element each and never close one, then a
// paragraph of Markdown.
QString deepNote(int depth)
{
    QString markdown;
    // Line i opens a div that is never closed, holding the word i. After a blank line, the last
    // paragraph is Markdown.
    for (int i = 0; i < depth; ++i)
        markdown += QStringLiteral("<div>%1\n").arg(i);
    return markdown + QStringLiteral("\nLast paragraph of the note.\n");
}

} // namespace

class EpubExportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QVERIFY(m_dir.isValid());
        // The Debian package installs the checker as an executable jar, which
        // runs directly only where the kernel knows how to start jars.
        m_epubcheckJar = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("epubcheck")))
                             .canonicalFilePath();
        QVERIFY2(!m_epubcheckJar.isEmpty(), "epubcheck is missing: run scripts/setup.sh");
    }

    // One note with everything the escaping and the contents must survive.
    void goldenFiles()
    {
        // The title holds every character XML escapes. The content uses CRLF line ends and
        // includes an HTML entity, an upper-case <BR>, a tag line that is not a heading, a
        // level-four heading, an indented heading with trailing spaces, and tasks.
        const Note n =
            note(QStringLiteral("Fish & <Chips> \"Q\" 'A'"),
                 QStringLiteral("# Fish & chips < \"quotes\" 'too' >\r\n\r\nText with &nbsp;space "
                                "and a<BR>break.\r\n\r\n#tag line\r\n\r\n#### Deep\r\n"
                                "\r\n  ## T  \r\n\r\n- [x] done\r\n- [ ] open\r\n"));
        ExportOptions options;
        // Without the theme, the last entry must be the default book sheet (checked below).
        options.applyTheme = false;
        const EPUBExporter::BookFiles files =
            EPUBExporter::bookFiles(n, options, Theme::light(), nullptr);
        QStringList paths;
        for (const auto &[path, bytes] : files)
            paths << path;
        // The entries and their order are fixed, with the mimetype file first, as EPUB readers
        // expect in the container.
        QCOMPARE(
            paths,
            (QStringList{"mimetype", "META-INF/container.xml", "OEBPS/content.opf", "OEBPS/toc.ncx",
                         "OEBPS/nav.xhtml", "OEBPS/chapter1.xhtml", "OEBPS/styles/style.css"}));
        // The mimetype entry is exactly these 20 bytes, with no newline.
        QCOMPARE(files.at(0).second, QByteArray("application/epub+zip"));
        // Entries 1 to 5 are compared with golden files named after the last part of their path.
        // The style sheet, entry 6, is compared with the default sheet instead.
        for (int i = 1; i <= 5; ++i) {
            const QString name = files.at(i).first.section(u'/', -1);
            QVERIFY2(Golden::matches(QStringLiteral("export/epub/") + name, files.at(i).second),
                     qPrintable(name));
        }
        QCOMPARE(QString::fromUtf8(files.at(6).second), EPUBExporter::defaultStyleSheet());
    }

    void tableOfContents_data()
    {
        // Each row gives Markdown and the entries extractTOC must return: id, title text and
        // level.
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<Entries>("entries");
        // Only levels one to three become entries, so the level-four heading is left out.
        QTest::newRow("levels one to three")
            << "# One\n\n## Two\n\n### Three\n\n#### Four\n"
            << Entries{{"one", "One", 1}, {"two", "Two", 2}, {"three", "Three", 3}};
        // Up to three leading spaces still make an ATX heading. The trailing spaces are not part
        // of the title or the id.
        QTest::newRow("indented heading with trailing spaces") << "  ## T  \n"
                                                               << Entries{{"t", "T", 2}};
        // "#tag" has no space after the sign, and the lone "#" gives no entry, so neither appears.
        QTest::newRow("tag line and lone sign are not headings") << "#tag\n\n#\n\ntext\n"
                                                                 << Entries{};
        QTest::newRow("heading inside a code block is not one") << "```\n# not\n```\n" << Entries{};
        // The title keeps its letters but loses its markup. The id is lower-case with hyphens for
        // spaces, and most letters lose their accents ("ł" stays), which gives
        // "zazołc-gesla-jazn".
        QTest::newRow("inline markup and Polish letters")
            << "## **Zażółć** `gęślą` jaźń\n"
            << Entries{{"zazołc-gesla-jazn", "Zażółć gęślą jaźń", 2}};
        // A repeated id gets a suffix counted from 2.
        QTest::newRow("same heading twice gets two ids")
            << "# Intro\n\n# Intro\n"
            << Entries{{"intro", "Intro", 1}, {"intro-2", "Intro", 1}};
        // A heading with nothing usable for an id is named "heading-" plus a number, here 1.
        QTest::newRow("heading without a slug gets an id") << "# !!!\n"
                                                           << Entries{{"heading-1", "!!!", 1}};
        QTest::newRow("setext heading") << "Title\n=====\n" << Entries{{"title", "Title", 1}};
        QTest::newRow("CRLF text") << "# A\r\n\r\n## B\r\n"
                                   << Entries{{"a", "A", 1}, {"b", "B", 2}};
        // "t-2" is already taken by the first heading, so the repeats of "t" skip it: t, then t-3,
        // then t-4.
        QTest::newRow("a heading named like a repeat keeps its id")
            << "# t-2\n\n# t\n\n# t\n\n# t\n"
            << Entries{{"t-2", "t-2", 1}, {"t", "t", 1}, {"t-3", "t", 1}, {"t-4", "t", 1}};
    }

    // Making repeated ids unique counts on per id: four times the headings
    // is about four times the work, not sixteen.
    void repeatedHeadingIdsGrowLinearly()
    {
        // idsTried reports how many candidate ids XhtmlChapter tried while making the ids unique.
        const auto idsTried = [](int headings) {
            // Each repetition adds two headings, one "t" and one "u", so n repetitions give 2n
            // headings and n repeats of each name.
            return XhtmlChapter(MarkdownParserService().renderHTML(
                                    QStringLiteral("# t\n\n## u\n\n").repeated(headings)))
                .idsTried();
        };
        const qsizetype small = idsTried(500);
        const qsizetype large = idsTried(2000);
        // 500 repetitions make 1000 headings, and each heading tries at least one id.
        QVERIFY2(small >= 1000, qPrintable(QString::number(small)));
        // Four times the headings may take at most five times the tries. A search that rescanned
        // from the start for every repeat would grow about sixteenfold.
        QVERIFY2(large <= 5 * small,
                 qPrintable(QStringLiteral("%1 then %2").arg(small).arg(large)));
    }

    void tableOfContents()
    {
        QFETCH(QString, markdown);
        QFETCH(Entries, entries);
        const Entries actual = EPUBExporter::extractTOC(markdown);
        // QCOMPARE cannot print the entries, so on a mismatch they are logged one per line first.
        if (actual != entries) {
            for (const auto &e : actual)
                qWarning("entry %s | %s | %d", qPrintable(e.id), qPrintable(e.title), e.level);
        }
        QCOMPARE(actual, entries);
        // Every entry leads to an element of the chapter.
        const QString body = XhtmlChapter(MarkdownParserService().renderHTML(markdown)).body();
        for (const auto &entry : entries)
            QVERIFY(body.contains(QStringLiteral("id=\"") + entry.id + u'"'));
    }

    void chapterIsWellFormedXhtml_data()
    {
        // Each row gives HTML and the body XhtmlChapter must produce from it.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("xhtml");
        // Tag names become lower case, and void elements are closed as " />".
        QTest::newRow("upper-case BR") << "<p>a<BR>b</p>"
                                       << "<p>a<br />b</p>";
        // The hr ends the open paragraph, as in HTML parsing, so it comes after "</p>".
        QTest::newRow("already closed") << "<p>a<br/>b<hr /></p>"
                                        << "<p>a<br />b</p><hr />";
        QTest::newRow("img with attributes")
            << "<img src=\"data:image/png;base64,AA==\" alt=\"x\">"
            << "<img src=\"data:image/png;base64,AA==\" alt=\"x\" />";
        // col is closed as a void element while colgroup stays a container. A row directly in the
        // table stays there here.
        QTest::newRow("colgroup is not col")
            << "<table><colgroup><col span=\"2\"></colgroup><tr><td>1</td></tr></table>"
            << "<table><colgroup><col span=\"2\" /></colgroup><tr><td>1</td></tr></table>";
        // XML requires a value, so each bare boolean attribute gets its own name as its value.
        QTest::newRow("bare attributes get values")
            << "<input type=\"checkbox\" disabled checked>"
            << "<input type=\"checkbox\" disabled=\"disabled\" checked=\"checked\" />";
        // XHTML has no HTML named entities, so "&nbsp;" becomes the U+00A0 character itself, while
        // "&amp;" stays escaped.
        QTest::newRow("named entity becomes a character") << "<p>a&nbsp;b &amp; c</p>"
                                                          << "<p>a\u00a0b &amp; c</p>";
        // The old name anchor goes. If it was empty it disappears entirely; otherwise a bare <a>
        // keeps its text. The heading's id stays.
        QTest::newRow("old anchor name goes, id stays")
            << "<h2 id=\"x\"><a name=\"x\"></a>X</h2><a name=\"y\">y</a>"
            << "<h2 id=\"x\">X</h2><a>y</a>";
        // Scripts go together with their content, and so do event-handler attributes.
        QTest::newRow("script and handlers go")
            << "<p onclick=\"x()\">a<script>alert(1)</script></p>"
            << "<p>a</p>";
        // Only images whose data lies in the book are kept. A local path or a remote address
        // leaves the image's alternative text.
        QTest::newRow("image outside the book becomes its text")
            << "<p><img src=\"/no/such.png\" alt=\"lost\"> <img src=\"https://x.org/a.png\" "
               "alt=\"remote\"></p>"
            << "<p>lost remote</p>";
        // Only absolute web links keep their href. A relative page, a fragment that names no
        // element and a file address leave a bare <a>. The escaped "&amp;" in the kept address
        // stays escaped.
        QTest::newRow("links that lead nowhere lose their target")
            << "<p><a href=\"page.html\">f</a> <a href=\"#none\">n</a> <a "
               "href=\"https://x.org/?a=1&amp;b=2\">w</a> <a href=\"file:///etc/passwd\">p</a></p>"
            << "<p><a>f</a> <a>n</a> <a href=\"https://x.org/?a=1&amp;b=2\">w</a> <a>p</a></p>";
        // Unknown and prefixed elements are unwrapped to their text, while a known element such as
        // mark stays.
        QTest::newRow("unknown elements leave their content")
            << "<p><x>a</x><my:tag>b</my:tag><mark>c</mark></p>"
            << "<p>ab<mark>c</mark></p>";
        // Elements left open are closed in reverse order of opening at the end of the enclosing
        // div.
        QTest::newRow("unclosed raw HTML is closed") << "<div><b>bold<i>both</div>"
                                                     << "<div><b>bold<i>both</i></b></div>";
        // Void elements: the text after them is neither lost nor put inside.
        QTest::newRow("text after an embed stays") << "<p>a<embed src=\"e\">b</p>"
                                                   << "<p>ab</p>";
        // wbr is kept, written as an empty element pair, and the text around it stays outside.
        QTest::newRow("text after wbr stays outside it") << "<p>a<wbr>b<wbr>c</p>"
                                                         << "<p>a<wbr></wbr>b<wbr></wbr>c</p>";
        QTest::newRow("source and track go, their text stays")
            << "<p>a<source src=\"s.mp4\">b<track src=\"t.vtt\">c</p>"
            << "<p>abc</p>";
        // A book carries no media, picture sources or forms: what stands in
        // their place is their content.
        QTest::newRow("video and audio become their fallback content")
            << "<video src=\"v.mp4\" poster=\"p.png\"><source src=\"w.webm\">no video</video>"
               "<audio src=\"https://x.org/a.ogg\"></audio><p>after</p>"
            << "no video<p>after</p>";
        // A picture is replaced by its img. One holding only a source leaves nothing.
        QTest::newRow("picture becomes its image")
            << "<picture><source srcset=\"https://x.org/a.webp\"></picture>"
               "<picture><img src=\"data:image/png;base64,AA==\" alt=\"p\"></picture>"
            << "<img src=\"data:image/png;base64,AA==\" alt=\"p\" />";
        // An image input gives its alt, a text input its value, a button its text, and a select
        // its options. Each is separated from the next by a space, and the form element itself
        // goes.
        QTest::newRow("form controls stand for their label or value")
            << "<form action=\"https://x.org/f\"><input type=\"image\" src=\"https://x.org/b.png\" "
               "alt=\"Go\"> <input value=\"typed\"> <button>Press</button>"
               "<select><option>one</option></select></form>"
            << "Go typed Press one";
        // A browser draws each control as a box of its own: without the box,
        // a space keeps its text from running into the text beside it.
        QTest::newRow("a button's text stays apart from the words around it")
            << "<p>Press<button>one</button>now</p>"
            << "<p>Press one now</p>";
        // A space is added before "Ann" and after it. After the textarea's "here", the space
        // already in the source is kept and no second one is added.
        QTest::newRow("an input's value stays apart, a space already there is enough")
            << "<p>Name:<input value=\"Ann\">! Type <textarea>here</textarea> please</p>"
            << "<p>Name: Ann ! Type here please</p>";
        // The comment between the options goes. Each option's text is separated from the bold word
        // before it and from the next option.
        QTest::newRow("the options of a list stay apart")
            << "<p><b>Pick</b><select><option>red</option><!-- c --><option>blue</option>"
               "</select></p>"
            << "<p><b>Pick</b> red blue</p>";
        // Presentational and unknown attributes go, as do lang, role and aria values that are
        // invalid. data-* attributes stay, and the attribute name "CLASS" becomes lower case.
        QTest::newRow("attributes a reader does not know on the element go")
            << "<table background=\"https://x.org/t.png\" border=\"1\" bgcolor=\"red\">"
               "<tr><td align=\"center\" width=\"5\">1</td></tr></table>"
               "<p lang=\"!!\" role=\"bogus\" aria-hidden=\"maybe\" foo=\"bar\" data-x=\"kept\" "
               "CLASS=\"c\">a</p><blockquote cite=\"https://x.org/\">q</blockquote>"
            << "<table><tr><td>1</td></tr></table><p data-x=\"kept\" class=\"c\">a</p>"
               "<blockquote>q</blockquote>";
        // A start that is not a number and an unknown list type go. Boolean attributes keep their
        // own name as their value, whatever was written, even "no".
        QTest::newRow("boolean attributes and numbers as HTML has them")
            << "<ol start=\"x\" reversed=\"yes\" type=\"Q\"><li value=\"3\">a</li></ol>"
               "<details open=\"no\"><summary>s</summary>d</details>"
            << "<ol reversed=\"reversed\"><li value=\"3\">a</li></ol>"
               "<details open=\"open\"><summary>s</summary>d</details>";
        // Each element where its kind may stand; text is never lost, and a
        // block, row or cell whose tags go leaves a line break, so the words
        // in it stay apart from those around it.
        QTest::newRow("blocks inside phrasing lose their tags")
            << "<span><div>a</div><ul><li>b</li></ul></span><p><b>c<table><tr><td>d</td></tr>"
               "</table></b></p>"
            << "<span>a\nb</span><p><b>c\nd</b></p>";
        // List items, definitions, cells, summaries and ruby text outside their proper parents
        // lose their tags, and each leaves a line break.
        QTest::newRow("parts outside their whole lose their tags")
            << "<div><li>a</li><dd>b</dd><td>c</td><summary>d</summary><rt>e</rt></div>"
            << "<div>a\nb\nc\nd\ne</div>";
        // A link cannot hold another link, so the outer one closes where the inner one opens and
        // the two become siblings.
        QTest::newRow("a link inside a link")
            << "<p><a href=\"https://x.org/\">out <a href=\"https://y.org/\">in</a></a></p>"
            << "<p><a href=\"https://x.org/\">out </a><a href=\"https://y.org/\">in</a></p>";
        // Text directly in a list moves out of it. A description list holding only a dd gives way
        // to its text. A bare row beside a tbody is wrapped in a tbody of its own, so the table
        // holds two bodies.
        QTest::newRow("lists and tables that hold what they may not")
            << "<ul>stray<li>a</li></ul><dl><dd>b</dd></dl>"
               "<table><tr><td>1</td></tr><tbody><tr><td>2</td></tr></tbody></table>"
            << "stray\na\n\nb\n\n<table><tbody><tr><td>1</td></tr></tbody><tbody><tr><td>2</td>"
               "</tr></tbody></table>";
        // Terms that give way with their list, level after level, each
        // where the list around them may hold it.
        QTest::newRow("terms of a list that gives way join the list around it")
            << "<dl><dt>t1<dd>d1<dl><dt>t2<dl><dt>t3</dl><dd>d2</dl></dl>"
            << "<dl><dt>t1</dt><dd>d1<dl><dt>t2</dt>\n<dt>t3</dt>\n<dd>d2</dd></dl></dd></dl>";
        // Each dl that stands directly in another dl gives way, level after level, and its terms
        // become text separated by blank lines.
        QTest::newRow("description lists that give way at every level")
            << "<p>x</p><dl><dt>a</dt><dl><dt>b</dt><dl><dt>c</dt></dl></dl></dl><p>y</p>"
            << "<p>x</p>\na\n\nb\n\nc\n\n<p>y</p>";
        // Attribute values a book reader refuses.
        QTest::newRow("alternative image sources go")
            << "<img src=\"data:image/png;base64,AA==\" srcset=\"big.png 2x\" sizes=\"9px\" "
               "alt=\"x\">"
            << "<img src=\"data:image/png;base64,AA==\" alt=\"x\" />";
        // A style that loads from outside, with url( written in any case or through a CSS escape,
        // is dropped as a whole attribute. A harmless style stays.
        QTest::newRow("styles that load from outside go")
            << "<span style=\"background: URL( 'https://x.org/t.png' )\">a</span>"
               "<span style=\"color: red\">b</span><span style=\"background: u\\72l(x.png)\">c</span>"
            << "<span>a</span><span style=\"color: red\">b</span><span>c</span>";
        // dir becomes lower case, and values other than those HTML defines are removed.
        QTest::newRow("text direction must be one HTML knows")
            << "<p dir=\"bogus\">a</p><p dir=\"RTL\">b</p><p dir=\"auto\">c</p>"
            << "<p>a</p><p dir=\"rtl\">b</p><p dir=\"auto\">c</p>";
        // Invalid and negative spans go, and so does colspan="0". rowspan="0" stays, since HTML
        // gives rowspan 0 a meaning and requires colspan to be at least 1.
        QTest::newRow("spans must be numbers in range")
            << "<table><tr><td colspan=\"abc\">1</td><td colspan=\"2\" rowspan=\"-1\">2</td>"
               "<td rowspan=\"0\" colspan=\"0\">3</td></tr></table>"
            << "<table><tr><td>1</td><td colspan=\"2\">2</td><td rowspan=\"0\">3</td></tr></table>";
        // Characters XML does not allow, in text and in attribute values.
        QTest::newRow("control characters in text and attributes")
            << QStringLiteral("<pre><code class=\"language-a\x01"
                              "b\">x\x02y\ty</code></pre>"
                              "<p><a href=\"https://x.org/a\x03"
                              "b\">l\x1f"
                              "ink</a></p>"
                              "<img src=\"data:image/png;base64,AA==\" alt=\"a\x04"
                              "b\">")
            << "<pre><code class=\"language-ab\">xy\ty</code></pre>"
               "<p><a href=\"https://x.org/ab\">link</a></p>"
               "<img src=\"data:image/png;base64,AA==\" alt=\"ab\" />";
        // Literal non-characters and lone surrogates become U+FFFD, and a proper surrogate pair
        // (the emoji) stays.
        QTest::newRow("non-characters and lone surrogates become replacement characters")
            << QString::fromUtf16(u"<p title=\"t\uFFFE\">a\uFFFFb") + QChar(0xD800) +
                QStringLiteral("c") + QChar(0xDC00) + QString::fromUtf16(u"\U0001F600</p>")
            << QString::fromUtf16(u"<p title=\"t\uFFFD\">a\uFFFDb\uFFFDc\uFFFD\U0001F600</p>");
        // Taking a control character out before parsing would make markup of
        // what was text: a comment that hides the rest, a character
        // reference, a tag.
        QTest::newRow("control character cannot open a comment")
            << QStringLiteral("<div>\na \x01!-- hidden\n</div>\n<p>more text here</p>")
            << "<div>\na !-- hidden\n</div>\n<p>more text here</p>";
        // Each sequence that would become "&#38;", "&amp;" or "<b>" once its control character is
        // gone is written escaped. The invalid "&#zz;" stays literal text too.
        QTest::newRow("control character cannot make a character reference")
            << QStringLiteral("<p>&#\x01""38; &am\x02p; <\x03""b>x &#zz;</p>")
            << "<p>&amp;#38; &amp;amp; &lt;b&gt;x &amp;#zz;</p>";
        // Taking the control character out would make "url(", so the whole style attribute is
        // dropped.
        QTest::newRow("control character cannot open a style in an attribute")
            << QStringLiteral("<span style=\"background: u\x01rl(https://x.org/t.png)\">a</span>")
            << "<span>a</span>";
        // Character references to code points XML forbids are removed completely, unlike the
        // literal characters above, which become U+FFFD.
        QTest::newRow("character references XML does not allow")
            << "<p>a&#1;b&#xFFFE;c&#xD800;d</p>"
            << "<p>abcd</p>";
    }

    void chapterIsWellFormedXhtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, xhtml);
        QCOMPARE(XhtmlChapter(html).body(), xhtml);
    }

    // A control character inside a note's raw HTML is left out of the book
    // without changing what the HTML around it means: the text after it is
    // not swallowed by a comment, and a reference is not made of it.
    void controlCharactersInRawHtmlLoseNoText()
    {
        // Entry 5 is the chapter, "OEBPS/chapter1.xhtml", in the order goldenFiles checks.
        const QString chapter = QString::fromUtf8(
            EPUBExporter::bookFiles(
                note(QStringLiteral("C"),
                     QStringLiteral("<div>\na \x01!-- hidden\n</div>\n\nmore text here\n\n"
                                    "<p>&#\x01""38;</p>\n")),
                ExportOptions(), Theme::light(), nullptr)
                .at(5)
                .second);
        // The text after the control character is still there and still text, not hidden inside a
        // comment.
        QVERIFY2(chapter.contains(QStringLiteral("a !-- hidden")), qPrintable(chapter));
        QVERIFY2(chapter.contains(QStringLiteral("<p>more text here</p>")), qPrintable(chapter));
        // The reference that would be formed is escaped, and no U+0001 reaches the book.
        QVERIFY2(chapter.contains(QStringLiteral("<p>&amp;#38;</p>")), qPrintable(chapter));
        QVERIFY(!chapter.contains(QChar(1)));
    }

    // Raw HTML that never closes its elements nests them as deep as it
    // goes. The preview shows every word of it, and so does the book: read
    // to its end, nested no deeper than a browser nests, as well-formed
    // XHTML.
    void deepRawHtmlKeepsEveryWord_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("300 elements") << 300;
        QTest::newRow("100,000 elements") << 100000;
    }

    void deepRawHtmlKeepsEveryWord()
    {
        QFETCH(int, depth);
        const QString chapter = QString::fromUtf8(
            EPUBExporter::bookFiles(note(QStringLiteral("Deep"), deepNote(depth)), ExportOptions(),
                                    Theme::light(), nullptr)
                .at(5)
                .second);
        // Walks the chapter as XML, which also proves it is well-formed. It tracks the depth of
        // open elements and collects the text that appears once body has started.
        QXmlStreamReader reader(chapter);
        QString words;
        int open = 0;
        int deepest = 0;
        bool inBody = false;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement()) {
                deepest = std::max(deepest, ++open);
                // Once body has opened, the flag stays set, so the head's title text is never
                // counted.
                inBody = inBody || reader.name() == QStringLiteral("body");
            } else if (reader.isEndElement()) {
                --open;
            } else if (reader.isCharacters() && inBody) {
                words += reader.text();
            }
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        // The element depth is capped at 512 however deep the note's HTML goes.
        QVERIFY2(deepest <= 512, qPrintable(QString::number(deepest)));
        QStringList expected;
        for (int i = 0; i < depth; ++i)
            expected << QString::number(i);
        expected << QStringLiteral("Last paragraph of the note.");
        // simplified collapses all the whitespace between elements, so the words are compared
        // joined by single spaces.
        QCOMPARE(words.simplified(), expected.join(u' '));
    }

    // Raw HTML that a browser reshapes keeps every word in the book, in the
    // order the preview shows them, each apart from the next as a reader
    // shows it; the chapter stays well-formed and no deeper than a page.
    void rawHtmlKeepsEveryWordInOrder_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("words");
        RawHtmlShapes::addWordsKeptRows();
    }

    void rawHtmlKeepsEveryWordInOrder()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, words);
        const QString chapter = QString::fromUtf8(
            EPUBExporter::bookFiles(note(QStringLiteral("Shapes"), markdown), ExportOptions(),
                                    Theme::light(), nullptr)
                .at(5)
                .second);
        // Words run on across the tags of phrasing elements only: every other
        // element stands apart from what is around it.
        static const QSet<QString> phrasing{
            "a",   "abbr", "b",     "bdi",  "bdo",    "cite", "code", "del", "dfn",
            "em",  "i",    "ins",   "kbd",  "mark",   "q",    "s",    "samp", "small",
            "span", "strong", "sub", "sup", "u",      "var"};
        QXmlStreamReader reader(chapter);
        QString text;
        int open = 0;
        int deepest = 0;
        bool inBody = false;
        while (!reader.atEnd()) {
            reader.readNext();
            // A start or end tag of any other element adds a space, so words from adjacent blocks
            // stay apart, while "a<b>b</b>" stays one word. Tags in the head add spaces too, which
            // changes nothing.
            if (reader.isStartElement() || reader.isEndElement()) {
                if (reader.isStartElement()) {
                    deepest = std::max(deepest, ++open);
                    inBody = inBody || reader.name() == QStringLiteral("body");
                } else {
                    --open;
                }
                if (!phrasing.contains(reader.name().toString()))
                    text += u' ';
            } else if (reader.isCharacters() && inBody) {
                text += reader.text();
            }
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QVERIFY2(deepest <= 512, qPrintable(QString::number(deepest)));
        // After the whitespace is collapsed, the words must match the shared list exactly and in
        // order.
        QCOMPARE(text.simplified().split(u' ', Qt::SkipEmptyParts), words);
    }

    void styleSheet_data()
    {
        QTest::addColumn<bool>("applyTheme");
        QTest::newRow("theme") << true;
        QTest::newRow("book sheet") << false;
    }

    // The style sheet is the last entry. With the theme, it is ThemeManager's CSS for the theme
    // passed in, here sepia; otherwise it is the default book sheet.
    void styleSheet()
    {
        QFETCH(bool, applyTheme);
        ExportOptions options;
        options.applyTheme = applyTheme;
        const auto files = EPUBExporter::bookFiles(note(QStringLiteral("S"), QStringLiteral("x")),
                                                   options, Theme::sepia(), nullptr);
        QCOMPARE(QString::fromUtf8(files.last().second),
                 applyTheme ? ThemeManager::css(Theme::sepia())
                            : EPUBExporter::defaultStyleSheet());
    }

    // With an empty title and no headings, the navigation, the NCX label and the chapter title all
    // read "Untitled", and the contents hold one entry leading to chapter1.xhtml.
    void emptyContentsFallBackToTheBookTitle()
    {
        const Note n = note(QString(), QStringLiteral("just text\n"));
        const QString nav = EPUBExporter::navXHTML(n, {});
        // The indentation and the blank line before "</ol>" are compared exactly.
        QVERIFY(nav.contains(QStringLiteral(
            "        <ol>\n            <li><a href=\"chapter1.xhtml\">Untitled</a></li>\n\n        </ol>")));
        QVERIFY(EPUBExporter::tocNCX(n, {}).contains(
            QStringLiteral("<navLabel><text>Untitled</text></navLabel>\n"
                           "        <content src=\"chapter1.xhtml\"/>")));
        QVERIFY(EPUBExporter::chapterXHTML(n, QString())
                    .contains(QStringLiteral("<title>Untitled</title>")));
    }

    void zipBytes()
    {
        const QByteArray book =
            EPUBExporter::exportBytes(note(QStringLiteral("Z"), QStringLiteral("# z\n")),
                                      ExportOptions(), Theme::light(), nullptr);
        QVERIFY(book.size() > 100);
        // The book starts with a zip local file header.
        QCOMPARE(book.left(4), QByteArray("PK\x03\x04", 4));
        // At offset 8 is the compression method. 0 means the entry is stored, not compressed.
        QCOMPARE(le16(book, 8), quint16(0)); // stored
        QCOMPARE(le16(book, 26), quint16(8)); // name length
        // Name length 8 and no extra field put "mimetype" at byte 30 and its content at byte 38,
        // where EPUB readers look for it.
        QCOMPARE(le16(book, 28), quint16(0)); // no extra field
        QCOMPARE(book.mid(30, 8), QByteArray("mimetype"));
        QCOMPARE(book.mid(38, 20), QByteArray("application/epub+zip"));
        // Every other entry is deflated.
        qsizetype at = 0;
        int deflated = 0;
        // Finds each central-directory header. In it, the compression method is at offset 10, the
        // name length at 28 and the name itself at 46. Method 8 is deflate.
        while ((at = book.indexOf(QByteArray("PK\x01\x02", 4), at)) >= 0) {
            const QByteArray name = book.mid(at + 46, le16(book, at + 28));
            if (name != "mimetype") {
                QCOMPARE(le16(book, at + 10), quint16(8));
                ++deflated;
            }
            // Moving past the signature lets the next search find the following header.
            at += 4;
        }
        // Seven files in all, mimetype plus six deflated entries.
        QCOMPARE(deflated, 6);
    }

    // The book is packed in memory: however hostile its title, nothing
    // appears in (or disappears from) the temporary folder.
    void nothingTouchesTheDisk()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // A file with the name a careless export of "../x" might produce; it must keep its
        // content.
        QFile bystander(temp.filePath(QStringLiteral("x.epub")));
        QVERIFY(bystander.open(QIODevice::WriteOnly));
        bystander.write("keep");
        bystander.close();
        // On Unix, Qt takes its temporary directory from TMPDIR, so any temporary file the export
        // made would land in "sub".
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QDir(temp.path()).filePath(QStringLiteral("sub")).toUtf8());
        QDir().mkpath(QDir(temp.path()).filePath(QStringLiteral("sub")));
        EPUBExporter exporter;
        // start works asynchronously and reports through the finished signal, which carries the
        // ExportResult.
        QSignalSpy spy(&exporter, &Exporter::finished);
        exporter.start(note(QStringLiteral("../x"), QStringLiteral("y")), ExportOptions(),
                       Theme::light(), nullptr);
        QVERIFY(spy.wait(10000));
        // TMPDIR is restored before the checks, so a failing check does not leave it changed for
        // later tests.
        qputenv("TMPDIR", oldTmp);
        QVERIFY(spy.at(0).at(0).value<ExportResult>().succeeded());
        QCOMPARE(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 (QStringList{"sub", "x.epub"}));
        // "sub" stays empty and the bystander is still the only other entry.
        QVERIFY(QDir(temp.filePath(QStringLiteral("sub"))).isEmpty());
    }

    void booksPassEpubcheck_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("applyTheme");
        // Each row gives a title, Markdown and whether the theme's CSS is used. Every resulting
        // book must pass epubcheck.
        QTest::newRow("plain") << "Plain"
                               << "# Hello\n\nSome *text*.\n\n## Hello\n"
                               << false;
        QTest::newRow("raw HTML")
            << "Raw"
            << "<div class=\"box\" onclick=\"x()\"><b>bold<br>line</div>\n\n"
               "<details><summary>More</summary>Hidden &nbsp; text</details>\n\n"
               "<p><a name=\"old\">anchor</a> <a href=\"#old\">to it</a> <a href=\"notes.md\">file</a></p>\n\n"
               "<script>alert(1)</script>\n\n<style>p { color: red }</style>\n\n<hr>\n\n"
               "A line  \nbreak and <span style=\"color: red\">colour</span>.\n"
            << true;
        QTest::newRow("tables")
            << "Tables"
            << "| Left | Centre | Right |\n|:--|:-:|--:|\n| a | b | c |\n| 1 | 2 | 3 |\n\n"
               "<table><colgroup><col span=\"2\"></colgroup><tr><td>x</td><td>y</td></tr></table>\n"
            << false;
        QTest::newRow("task lists") << "Tasks"
                                    << "- [x] done\n- [ ] open\n  - [ ] nested\n"
                                    << true;
        QTest::newRow("images")
            << "Images"
            << "# Pictures\n\n![stored](ATTACHMENT)\n\n![local](LOCAL){width=40%}\n\n"
               "![missing](/no/such/file.png) ![remote](https://example.org/a.png)\n"
            << false;
        // The title holds path parts, markup, quotes, "]]>", "--" and a backslash.
        QTest::newRow("hostile title") << "../../x/<b>\"Q\" & 'A'</b>]]>\n--\\"
                                       << "# ]]> & <x>\n\n`code` & more\n"
                                       << true;
        QTest::newRow("empty") << ""
                               << "" << false;
        // Control characters and a non-character in the title, the heading, the code language, a
        // link address and an image's alternative text.
        QTest::newRow("control characters")
            << QStringLiteral("Bell\x07 \x01title\uFFFE")
            << QStringLiteral("# Head\x02"
                              "ing\n\n```py\x01"
                              "thon\nx\x03 = 1\n```\n\n"
                              "[link](https://example.org/\x04) ![alt\x05 text](LOCAL)\n")
            << false;
        QTest::newRow("void elements")
            << "Void"
            << "a<embed src=\"e\">b\n\nc<wbr>d\n\ne<source src=\"s.mp4\">f\n\n"
               "g<track src=\"t.vtt\">h\n\n<video src=\"v.mp4\"><source src=\"w.webm\">"
               "<track src=\"t.vtt\">fallback</video>\n"
            << false;
        QTest::newRow("hostile raw HTML")
            << "Hostile"
            << "<picture><source srcset=\"https://example.org/a.webp\"></picture>\n\n"
               "<video src=\"https://example.org/v.mp4\" poster=\"https://example.org/p.png\">"
               "</video><audio src=\"https://example.org/a.ogg\"></audio>\n\n"
               "<input type=\"image\" src=\"https://example.org/b.png\"> <input type=\"text\">\n\n"
               "<table background=\"https://example.org/t.png\" border=\"2\"><tr>"
               "<td background=\"https://example.org/c.png\">c</td></tr></table>\n\n"
               "<div><li>orphan</li><td>cell</td><summary>s</summary></div>\n\n"
               "<span><div>block in span</div></span> <a href=\"https://example.org/\">a "
               "<a href=\"https://example.org/b\">b</a></a>\n\n"
               "<p lang=\"!!\" role=\"x\" aria-hidden=\"maybe\" foo=\"bar\" tabindex=\"z\" "
               "style=\"color: red\">attrs</p>\n\n<ul>text<li>x</li></ul>\n\n<dl><dd>d</dd></dl>\n\n"
               "<time>tomorrow</time> <data>d</data> <meter>m</meter> <bdo>b</bdo> "
               "<form action=\"https://example.org/f\"><button>go</button><select><option>o"
               "</option></select><label for=\"nowhere\">l</label></form>\n\n"
               "<map name=\"m\"><area href=\"https://example.org/\" alt=\"r\"></map>"
               "<img src=\"LOCAL\" usemap=\"#m\" width=\"50%\">\n\n"
               "<address><h2>In address</h2><address>inner</address></address>\n\n"
               "<main>m</main><hgroup><h1>h</h1></hgroup><details><p>x</p><summary>late</summary>"
               "</details>\n\n<a href=\"#gone\" id=\"here\">to nowhere</a> "
               "<span id=\"1st\">digit id</span>\n\n# 1. Numbered heading\n\n"
               "<div>\na \u0001!-- hidden\n</div>\n\nmore text here &#\u000138;\n"
            << false;
        // Tables whose cells, text and columns a browser moves.
        QTest::newRow("tables a browser reshapes")
            << "Reshaped"
            << "<table><td>five</td><td>six</td></table>\n\n"
               "<table><tr><td>three</td></tr>stray<tr><td>four</td></tr></table>\n\n"
               "<table><colgroup>cols<col span=\"2\"></colgroup><tr><td>a</td><td>b</td></tr>"
               "</table>\n\n<table><tr><td>1</td></tr><tbody><tr><td>2</td></tr></tbody></table>\n"
            << false;
        QTest::newRow("deep raw HTML") << "Deep" << deepNote(2000) << false;
        QTest::newRow("attributes a book refuses")
            << "Attributes"
            << "<img src=\"LOCAL\" srcset=\"big.png 2x\" alt=\"i\">\n\n"
               "<p style=\"background: url(https://example.org/t.png)\" dir=\"bogus\">s</p>\n\n"
               "<table><tr><td colspan=\"abc\" rowspan=\"x\">c</td></tr></table>\n"
            << true;
    }

    void booksPassEpubcheck()
    {
        QFETCH(QString, title);
        QFETCH(QString, markdown);
        QFETCH(bool, applyTheme);
        TemporaryStore store;
        // The attachment belongs to a note, so an owner note is stored first.
        const NoteEntity owner = store.insertNote(QStringLiteral("owner"));
        const QUuid attachment = AttachmentRepository(store.db())
                                     .insert(owner.id, QStringLiteral("a.png"),
                                             QStringLiteral("image/png"), pngBytes(Qt::blue))
                                     .id;
        const QString local = m_dir.filePath(QStringLiteral("local.png"));
        // The green PNG is decoded and written to disk, so LOCAL names a real image file.
        QVERIFY(QImage::fromData(pngBytes(Qt::green)).save(local));
        markdown.replace(QStringLiteral("ATTACHMENT"),
                         QStringLiteral("attachment://") +
                             attachment.toString(QUuid::WithoutBraces));
        markdown.replace(QStringLiteral("LOCAL"), local);

        ExportOptions options;
        options.applyTheme = applyTheme;
        EPUBExporter exporter;
        QSignalSpy spy(&exporter, &Exporter::finished);
        exporter.start(note(title, markdown), options, Theme::dark(), &store.db());
        QVERIFY(spy.wait(10000));
        const ExportResult result = spy.at(0).at(0).value<ExportResult>();
        QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));

        // For the void elements row, the chapter text is also checked.
        if (QTest::currentDataTag() == QByteArrayLiteral("void elements")) {
            const QString chapter = QString::fromUtf8(
                EPUBExporter::bookFiles(note(title, markdown), options, Theme::dark(), nullptr)
                    .at(5)
                    .second);
            // The text on either side of a void element ends up in one paragraph. The video's
            // fallback becomes a paragraph of its own after "gh".
            for (const char *kept : {"<p>ab</p>", "<p>c<wbr></wbr>d</p>", "<p>ef</p>", "<p>gh</p>",
                                     "<p>gh</p>\n<p>fallback</p>"})
                QVERIFY2(chapter.contains(QString::fromLatin1(kept)), qPrintable(chapter));
        }

        // Nothing in the book refers to anything outside it; only links do.
        for (const auto &[name, bytes] :
             EPUBExporter::bookFiles(note(title, markdown), options, Theme::dark(), &store.db())) {
            QString content = QString::fromUtf8(bytes);
            content.remove(QRegularExpression(QStringLiteral("<a [^>]*href=\"[^\"]*\"")));
            QVERIFY2(!content.contains(QStringLiteral("example.org")), qPrintable(name));
        }

        // Numbered file names keep each row's book from replacing another's.
        const QString path = m_dir.filePath(QStringLiteral("book-%1.epub").arg(++m_count));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(result.bytes());
        file.close();
        QProcess check;
        // Merging the channels puts epubcheck's messages from both outputs into one report.
        check.setProcessChannelMode(QProcess::MergedChannels);
        // A short run: the quick compiler only, one garbage collector thread.
        check.start(QStringLiteral("java"),
                    {QStringLiteral("-XX:TieredStopAtLevel=1"), QStringLiteral("-XX:+UseSerialGC"),
                     QStringLiteral("-jar"), m_epubcheckJar, path});
        // Up to two minutes for the checker to finish.
        QVERIFY(check.waitForFinished(120000));
        const QString report = QString::fromUtf8(check.readAll());
        // It must end normally with exit code 0.
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 qPrintable(report));
        // Any "ERROR" in the report also fails the row.
        QVERIFY2(!report.contains(QStringLiteral("ERROR")), qPrintable(report));
    }

private:
    // One temporary directory shared by all tests; it holds local.png and the checked books.
    QTemporaryDir m_dir;
    // The resolved jar path from initTestCase.
    QString m_epubcheckJar;
    // Counts the books written, for their file names.
    int m_count = 0;
};

// Runs the tests without a GUI application. The event loop still serves spy.wait.
QTEST_GUILESS_MAIN(EpubExportTest)

#include "tst_epubexport.moc"
