/*
 * Checks MarkdownPlainTextRenderer, which turns a parsed MarkdownDocument into plain text.
 * rendersText parses each row's Markdown and compares the output of render, while
 * textContentSkipsCodeAndBreaks calls the static textContent on the first child of a parsed
 * document. initTestCase isolates the standard paths first.
 */
#include "Rendering/MarkdownPlainTextRenderer.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

class PlainTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void rendersText_data();
    void rendersText();
    void textContentSkipsCodeAndBreaks();
};

void PlainTextTest::rendersText_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("text");

    // Level 1 headings are underlined with "=" and level 2 with "-", one mark per character, while
    // level 3 gets none.
    QTest::newRow("level 1 heading underlined, ends trimmed") << "# Title"
                                                              << "Title\n=====";
    QTest::newRow("level 2 heading") << "## Sub"
                                     << "Sub\n---";
    QTest::newRow("level 3 heading without underline") << "### Small"
                                                       << "Small";
    // Only text nodes are counted: "Use " is 4 characters and the code span is not counted, so the
    // underline is "====".
    QTest::newRow("underline counts only text nodes") << "# Use `git`"
                                                      << "Use git\n====";
    // The underline counts graphemes: Zażółć (6), two spaces (2), the toned thumb (1) and e with a
    // combining accent (1) make 10.
    QTest::newRow("underline counts user-perceived characters")
        << "# Zażółć 👍🏽 e\u0301"
        << "Zażółć 👍🏽 e\u0301\n==========";
    // A heading after a paragraph is set off by two empty lines.
    QTest::newRow("paragraph then heading") << "Para\n\n# Head"
                                            << "Para\n\n\nHead\n====";
    QTest::newRow("markers disappear, breaks stay") << "*a* **b** ~~c~~ `d`\ne  \nf"
                                                    << "a b c d e\nf";
    QTest::newRow("smart punctuation as rendered") << "\"Hi\" -- it's"
                                                   << "\u201CHi\u201D \u2013 it\u2019s";
    QTest::newRow("bullet list followed by a blank line") << "- a\n- b\n\nafter"
                                                          << "- a\n- b\n\nafter";
    // Task items drop the dash but keep "[x]" or "[ ]".
    QTest::newRow("task items without the dash") << "- [x] done\n- [ ] open"
                                                 << "[x] done\n[ ] open";
    QTest::newRow("ordered list from its start, no task box") << "3. three\n4. [x] four"
                                                              << "3. three\n4. four";
    QTest::newRow("nested list on its own lines") << "- item\n  - sub\n  - sub2\n- next"
                                                  << "- item\n  - sub\n  - sub2\n- next";
    // Nested items are indented two spaces, whatever indent the source used.
    QTest::newRow("nested ordered list keeps both numberings")
        << "1. one\n   1. a\n   2. b\n   3. c\n2. two"
        << "1. one\n  1. a\n  2. b\n  3. c\n2. two";
    QTest::newRow("second paragraph of an item on its own line") << "- first\n\n  second\n- next"
                                                                 << "- first\n  second\n- next";
    // Code lines are indented four spaces, and the piece after the last newline keeps its indent
    // as "    ".
    QTest::newRow("code block indented, trailing piece kept") << "```\nlet x = 1\n```"
                                                              << "    let x = 1\n    ";
    // Quote lines start with "  | ", and blank lines after the quote carry no mark.
    QTest::newRow("quote marked at the left, no empty marked lines after it")
        << "> Hello\n\nafter"
        << "  | Hello\n\nafter";
    QTest::newRow("blank line between a quote's paragraphs keeps its mark")
        << "> one\n>\n> two\n\nafter"
        << "  | one\n  | \n  | two\n\nafter";
    // A nested quote repeats the mark, giving "  |   | ".
    QTest::newRow("quote opening with a heading, nested quote")
        << "> # Head\n>\n> > inner\n\nafter"
        << "  | Head\n  | ====\n  | \n  |   | inner\n\nafter";
    QTest::newRow("table cells end with tabs") << "| A | B |\n|---|---|\n| 1 | 2 |"
                                               << "A\tB\t\n1\t2\t";
    // The raw <br> is dropped with no space, so "*w* `x`<br>y" gives "w xy"; links show their
    // address in parentheses and images show "[Image: alt]".
    QTest::newRow("table cells keep code spans, emphasis text, links and images")
        << "| Size | Signed | Unsigned |\n|---|---|---|\n| 8-bit | `i8` | `u8` |\n"
           "| *w* `x`<br>y | [doc](d.html) | ![i](p.png) |"
        << "Size\tSigned\tUnsigned\t\n8-bit\ti8\tu8\t\nw xy\tdoc (d.html)\t[Image: i]\t";
    // Tabs inside a cell become spaces, so only the tab after each cell marks a cell's end.
    QTest::newRow("a tab inside a cell is a space")
        << "| a\tb | c |\n|---|---|\n| `x\ty` | [t\tu](v) |"
        << "a b\tc\t\nx y\tt u (v)\t";
    QTest::newRow("link shows its address, empty one nothing") << "[site](page.html) [none]()"
                                                               << "site (page.html) none";
    QTest::newRow("image by its alt text") << "![logo](x.png)"
                                           << "[Image: logo]";
    // Inline tags and whole HTML blocks are dropped, while the text between inline tags stays.
    QTest::newRow("raw HTML disappears") << "a <b>bold</b> c\n\n<div>\nblock\n</div>\n\nend"
                                         << "a bold c\n\nend";
    QTest::newRow("thematic break") << "a\n\n***\n\nb"
                                    << "a\n\n\n---\n\nb";
    // A directive line stays as plain text here, unlike in the HTML output.
    QTest::newRow("directive line stays text") << "@Name"
                                               << "@Name";
}

void PlainTextTest::rendersText()
{
    QFETCH(QString, markdown);
    QFETCH(QString, text);
    QCOMPARE(MarkdownPlainTextRenderer().render(MarkdownDocument::parse(markdown)), text);
}

void PlainTextTest::textContentSkipsCodeAndBreaks()
{
    const MarkdownDocument document = MarkdownDocument::parse("a `b` *c*\n[d](x) ![e](y) <i>");
    // The code span "b" gives nothing, which leaves two spaces; the soft break adds nothing, so
    // "c" and "d" join; the image gives its alt "e", and the raw <i> gives nothing.
    QCOMPARE(MarkdownPlainTextRenderer::textContent(document.children().at(0)), "a  cd e ");
}

QTEST_GUILESS_MAIN(PlainTextTest)
#include "tst_plaintext.moc"
