/*
 * Checks the Markdown parser by flattening each parsed tree into a one-line outline and comparing
 * it with expected text, each directive row once with block directives on and once with them off.
 * Other tests read typed properties off blocks and inlines: heading level, list start, checkboxes,
 * code language, table parts, link and image addresses, and raw HTML. They also check plain text
 * and the written form of smart-punctuated text. Inputs nested 5000 levels deep must give a tree
 * under 200 levels that still holds the innermost words. The helpers outline, depthOf and textOf
 * all walk the tree by recursion, which is why the depth bound matters.
 */
#include "Platform/MarkdownDocument.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

namespace {

using Kind = MarkdownNode::Kind;

// A compact outline of a tree: blocks and inlines by kind, text in quotes,
// directives with their name and arguments.
QString outline(const MarkdownNode &node)
{
    // Built once, on the first call. A kind missing from the table outlines as an empty name,
    // because QHash::value returns a default QString for an absent key.
    static const QHash<Kind, QString> names = {
        {Kind::Document, "doc"},
        {Kind::BlockQuote, "quote"},
        {Kind::CodeBlock, "code"},
        {Kind::Heading, "h"},
        {Kind::HTMLBlock, "html"},
        {Kind::ListItem, "li"},
        {Kind::OrderedList, "ol"},
        {Kind::UnorderedList, "ul"},
        {Kind::Paragraph, "p"},
        {Kind::Table, "table"},
        {Kind::TableHead, "thead"},
        {Kind::TableBody, "tbody"},
        {Kind::TableRow, "tr"},
        {Kind::TableCell, "td"},
        {Kind::ThematicBreak, "hr"},
        {Kind::BlockDirective, "@"},
        {Kind::Emphasis, "em"},
        {Kind::Strong, "strong"},
        {Kind::Strikethrough, "del"},
        {Kind::Image, "img"},
        {Kind::InlineCode, "icode"},
        {Kind::InlineHTML, "ihtml"},
        {Kind::LineBreak, "br"},
        {Kind::SoftBreak, "soft"},
        {Kind::Link, "a"},
        {Kind::Text, "text"},
        {Kind::Other, "other"},
    };
    // Text nodes show only their string in single quotes, with no kind name and no brackets, so a
    // paragraph reads "p['a']" rather than "p[text['a']]".
    if (node.kind() == Kind::Text)
        return "'" + node.string() + "'";
    // Emphasis, strong and strikethrough all go through the table here, as do image and link
    // nodes, which show their children in brackets but not their addresses.
    QString out = names.value(node.kind());
    // A directive reads as "@" followed by its name, plus its arguments in parentheses only when
    // it has any: "@Note(kind: tip, x)" against a bare "@Name".
    if (node.kind() == Kind::BlockDirective) {
        out += node.name();
        if (node.arguments())
            out += "(" + *node.arguments() + ")";
    }
    // The code follows "code" directly in quotes, with its final newline kept, so a fenced "}"
    // line outlines as "code'}\n'".
    if (node.kind() == Kind::CodeBlock)
        out += "'" + node.code() + "'";
    // Children go in square brackets, separated by single spaces. A node without children gets no
    // brackets at all, which is why "hr", "icode" and "soft" appear bare.
    if (!node.children().empty()) {
        QStringList children;
        for (const MarkdownNode &child : node.children())
            children << outline(child);
        out += "[" + children.join(' ') + "]";
    }
    return out;
}

// Counts the nodes on the longest path down, a leaf counting 1: doc[p['x']] gives 3.
int depthOf(const MarkdownNode &node)
{
    int deepest = 0;
    for (const MarkdownNode &child : node.children())
        deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
}

// The text of every Text node, in order.
QString textOf(const MarkdownNode &node)
{
    // Appends the node's own string before those of its children, depth first, with no separator
    // added. The words therefore come out in document order, spaced only as the nodes themselves
    // space them.
    QString out = node.string();
    for (const MarkdownNode &child : node.children())
        out += textOf(child);
    return out;
}

// Parses and outlines in one step, so that each directive row can be run under two option sets.
QString outline(const QString &markdown, MarkdownParseOptions options)
{
    return outline(MarkdownDocument::parse(markdown, options).root());
}

} // namespace

class MarkdownDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void recognisesDirectives_data();
    void recognisesDirectives();
    void readsBlockProperties();
    void readsInlineProperties();
    void plainTextOfInlines();
    void keepsAddressesAsWritten();
    void deepNestingKeepsItsText_data();
    void deepNestingKeepsItsText();
};

// Each row gives the Markdown, its outline with BlockDirectives, and its outline with None. Rows
// whose two outlines match are input that the directive rule must leave exactly as plain Markdown
// reads it.
void MarkdownDocumentTest::recognisesDirectives_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("withDirectives");
    QTest::addColumn<QString>("withoutDirectives");

    QTest::newRow("bare directive line") << "@Name"
                                         << "doc[@Name]"
                                         << "doc[p['@Name']]";
    // A body opens with "{" at the end of the directive line and closes at a line holding only
    // "}". Without directives, the same three lines join into one paragraph through soft breaks.
    QTest::newRow("directive with arguments and body")
        << "@Note(kind: tip, x) {\nbody\n}\n"
        << "doc[@Note(kind: tip, x)[p['body']]]"
        << "doc[p['@Note(kind: tip, x) {' soft 'body' soft '}']]";
    QTest::newRow("ends the paragraph before it, text after stays")
        << "one\n@Name\ntwo"
        << "doc[p['one'] @Name p['two']]"
        << "doc[p['one' soft '@Name' soft 'two']]";
    QTest::newRow("nested bodies")
        << "@Outer {\n@Inner {\nx\n}\ny\n}"
        << "doc[@Outer[@Inner[p['x']] p['y']]]"
        << "doc[p['@Outer {' soft '@Inner {' soft 'x' soft '}' soft 'y' soft '}']]";
    // The "}" line ends the body before the block quote can take it as a lazy continuation line.
    // Without directives, the quote swallows both "}" and "after".
    QTest::newRow("body closes before a lazy continuation could take the brace")
        << "@Box {\n> quoted\n}\nafter"
        << "doc[@Box[quote[p['quoted']]] p['after']]"
        << "doc[p['@Box {'] quote[p['quoted' soft '}' soft 'after']]]";
    // A name followed by more words on the same line is not a directive under either option.
    QTest::newRow("mention followed by text is not a directive") << "@anna said hi"
                                                                 << "doc[p['@anna said hi']]"
                                                                 << "doc[p['@anna said hi']]";
    QTest::newRow("unclosed parenthesis keeps the line") << "@Note(kind\ntext"
                                                         << "doc[p['@Note(kind' soft 'text']]"
                                                         << "doc[p['@Note(kind' soft 'text']]";
    QTest::newRow("text after the brace keeps the line") << "@Note { inline }"
                                                         << "doc[p['@Note { inline }']]"
                                                         << "doc[p['@Note { inline }']]";
    // With no closing line, the opening line is not a directive either, and everything stays
    // paragraph text.
    QTest::newRow("unclosed body keeps everything as text") << "@Note {\nbody"
                                                            << "doc[p['@Note {' soft 'body']]"
                                                            << "doc[p['@Note {' soft 'body']]";
    QTest::newRow("text after a closing brace is not a closer")
        << "@Note {\nbody\n} tail"
        << "doc[p['@Note {' soft 'body' soft '} tail']]"
        << "doc[p['@Note {' soft 'body' soft '} tail']]";
    // A "}" inside a fenced code block within the body belongs to the code, so only the last line
    // closes the body.
    QTest::newRow("closing brace inside fenced code does not close")
        << "@Note {\n```\n}\n```\n}"
        << "doc[@Note[code'}\n']]"
        << "doc[p['@Note {'] code'}\n' p['}']]";
    QTest::newRow("not inside fenced code") << "~~~\n@Name\n~~~"
                                            << "doc[code'@Name\n']"
                                            << "doc[code'@Name\n']";
    QTest::newRow("not inside indented code") << "    @Name"
                                              << "doc[code'@Name\n']"
                                              << "doc[code'@Name\n']";
    // The fence opened inside the list item also closes there, so the later fence starts a block
    // of its own and its "@Name" is code.
    QTest::newRow("not inside fenced code that follows a fence in a list item")
        << "- ```\n  code\n  ```\n\n```\n@Name\n```"
        << "doc[ul[li[code'code\n']] code'@Name\n']"
        << "doc[ul[li[code'code\n']] code'@Name\n']";
    // The HTML block takes every line up to "-->", so only "@Gone" after the blank line is a
    // directive.
    QTest::newRow("not inside an HTML comment") << "<!--\n@Name\n-->\n\n@Gone"
                                                << "doc[html @Gone]"
                                                << "doc[html p['@Gone']]";
    QTest::newRow("indented line is not a directive") << " @Name"
                                                      << "doc[p['@Name']]"
                                                      << "doc[p['@Name']]";
    // Neither a space nor a digit may follow the at sign, so both lines stay text.
    QTest::newRow("at sign without a name") << "@ 1\n@1x"
                                            << "doc[p['@ 1' soft '@1x']]"
                                            << "doc[p['@ 1' soft '@1x']]";
    QTest::newRow("CRLF line endings") << "a\r\n@Name\r\nb\r\n"
                                       << "doc[p['a'] @Name p['b']]"
                                       << "doc[p['a' soft '@Name' soft 'b']]";
    // Inside a body, a line indented four spaces is still indented code. Without directives, it is
    // a continuation of the paragraph.
    QTest::newRow("body line that reads as code on its own")
        << "@Note {\n    code\n}"
        << "doc[@Note[code'code\n']]"
        << "doc[p['@Note {' soft 'code' soft '}']]";
    // With directives, a reference defined before the directive does not resolve "[a]" after it,
    // which stays text. Without directives, "[a]" becomes a link.
    QTest::newRow("link reference defined before a directive does not serve after it")
        << "[a]: /x\n\n@Name\n\n[a]"
        << "doc[@Name p['[a]']]"
        << "doc[p['@Name'] p[a['a']]]";
    // The directive line splits the list into two lists instead of joining the first item as a
    // lazy line.
    QTest::newRow("list taking the directive line lazily is cut in two")
        << "- a\n@Name\n- b"
        << "doc[ul[li[p['a']]] @Name ul[li[p['b']]]]"
        << "doc[ul[li[p['a' soft '@Name']] li[p['b']]]]";
    // With directives, "---" under a directive line is a thematic break, because that line is no
    // paragraph a setext underline could turn into a heading.
    QTest::newRow("underline after a directive line is a rule") << "@Name\n---"
                                                                << "doc[@Name hr]"
                                                                << "doc[h['@Name']]";
    QTest::newRow("paragraph split by directive lines on both sides")
        << "one\n@Box {\ntwo\n}\nthree"
        << "doc[p['one'] @Box[p['two']] p['three']]"
        << "doc[p['one' soft '@Box {' soft 'two' soft '}' soft 'three']]";
    // Non-ASCII names, arguments and text, including a character outside the Basic Multilingual
    // Plane, survive both parses.
    QTest::newRow("Polish name and text")
        << "@Notatka(źródło) {\nZażółć 😀\n}"
        << "doc[@Notatka(źródło)[p['Zażółć 😀']]]"
        << "doc[p['@Notatka(źródło) {' soft 'Zażółć 😀' soft '}']]";
}

// Each row runs the same input through both option sets, so a change to the directive rule cannot
// leave plain Markdown parsing unchecked.
void MarkdownDocumentTest::recognisesDirectives()
{
    QFETCH(QString, markdown);
    QFETCH(QString, withDirectives);
    QFETCH(QString, withoutDirectives);
    QCOMPARE(outline(markdown, MarkdownParseOptions::BlockDirectives), withDirectives);
    QCOMPARE(outline(markdown, MarkdownParseOptions::None), withoutDirectives);
}

void MarkdownDocumentTest::readsBlockProperties()
{
    // Seven blocks separated by blank lines, one case each, which the checks below take by index.
    const MarkdownDocument document =
        MarkdownDocument::parse("### Title\n\n"
                                "7. [x] seven\n8. eight\n\n"
                                "- [ ] open\n- [x] done\n- plain\n\n"
                                "```swift  extra\ncode\n```\n\n"
                                "```\nbare\n```\n\n"
                                "| A | B |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n"
                                "<div>raw</div>\n");
    const auto &blocks = document.children();
    QCOMPARE(blocks.size(), size_t(7));

    QCOMPARE(blocks[0].kind(), Kind::Heading);
    QCOMPARE(blocks[0].level(), 3);

    QCOMPARE(blocks[1].kind(), Kind::OrderedList);
    // The list keeps the number it was written with, 7, rather than starting at 1.
    QCOMPARE(blocks[1].startIndex(), 7u);
    QCOMPARE(blocks[1].listItems().size(), size_t(2));
    // A task marker is read on an ordered item as well.
    QCOMPARE(blocks[1].listItems()[0]->checkbox(), MarkdownNode::Checkbox::Checked);

    const auto items = blocks[2].listItems();
    QCOMPARE(blocks[2].kind(), Kind::UnorderedList);
    QCOMPARE(items.size(), size_t(3));
    QCOMPARE(items[0]->checkbox(), MarkdownNode::Checkbox::Unchecked);
    QCOMPARE(items[1]->checkbox(), MarkdownNode::Checkbox::Checked);
    QCOMPARE(items[2]->checkbox(), MarkdownNode::Checkbox::Absent);

    QCOMPARE(blocks[3].code(), "code\n");
    // The whole info string after the fence is kept, inner double space included, not only its
    // first word.
    QCOMPARE(blocks[3].language(), std::optional<QString>("swift  extra"));
    // A fence without an info string gives no language at all, not an empty one.
    QCOMPARE(blocks[4].language(), std::nullopt);

    const MarkdownNode &table = blocks[5];
    QCOMPARE(table.kind(), Kind::Table);
    QVERIFY(table.head() && table.body());
    QCOMPARE(table.head()->cells().size(), size_t(2));
    QCOMPARE(table.body()->rows().size(), size_t(2));
    // Row 1 of the body is the "| 3 | 4 |" line, because the head row is not counted among the
    // body rows.
    QCOMPARE(table.body()->rows()[1]->cells()[0]->plainText(), "3");

    // Raw HTML keeps the newline that ends its block.
    QCOMPARE(blocks[6].rawHTML(), "<div>raw</div>\n");
}

void MarkdownDocumentTest::readsInlineProperties()
{
    const MarkdownDocument document =
        MarkdownDocument::parse("[a]() [b](x.html) ![c]() ![d](y.png) `co de` <b>");
    // The inlines alternate with one-space Text nodes, so even indexes 0 to 10 are the two links,
    // the two images, the code span and the inline HTML.
    const auto &inlines = document.children().at(0).children();
    QCOMPARE(outline(document.root()),
             "doc[p[a['a'] ' ' a['b'] ' ' img['c'] ' ' img['d'] ' ' icode ' ' ihtml]]");
    // Empty parentheses give no address rather than an empty string, for link destinations and
    // image sources alike.
    QCOMPARE(inlines[0].destination(), std::nullopt);
    QCOMPARE(inlines[2].destination(), std::optional<QString>("x.html"));
    QCOMPARE(inlines[4].source(), std::nullopt);
    QCOMPARE(inlines[6].source(), std::optional<QString>("y.png"));
    QCOMPARE(inlines[8].code(), "co de");
    QCOMPARE(inlines[10].rawHTML(), "<b>");
    // Reads that do not belong to a kind stay empty.
    QCOMPARE(inlines[0].code(), QString());
    QCOMPARE(inlines[10].string(), QString());
}

void MarkdownDocumentTest::plainTextOfInlines()
{
    const MarkdownDocument document =
        MarkdownDocument::parse("*a* **b** [c](x) ![d *e*](y) `f` ~~g~~ <i>h\ni  \nj");
    // Emphasis markers and link or image syntax drop away, and image text keeps its nested
    // emphasis. Code spans keep their backquotes and strikethrough keeps a single tilde. Raw HTML
    // stays as written, the soft break becomes a space, and the hard break from two trailing
    // spaces becomes a newline.
    QCOMPARE(document.children().at(0).plainText(), "a b c d e `f` ~g~ <i>h i\nj");
}

void MarkdownDocumentTest::keepsAddressesAsWritten()
{
    // Child 1 is the Text after the emphasis. Its straight quotes, "--" and "..." come out as
    // curly quotes, an en dash and an ellipsis.
    const MarkdownDocument touched = MarkdownDocument::parse("*x* \"see https://a.b/c--d...\"");
    const MarkdownNode &text = touched.children().at(0).children().at(1);
    QCOMPARE(text.string(), " \u201Csee https://a.b/c\u2013d\u2026\u201D");
    // The written string keeps the source text, so the address reads as typed.
    QCOMPARE(text.writtenString(), " \"see https://a.b/c--d...\"");

    // Smart punctuation that no address meets needs no written form.
    const MarkdownDocument prose = MarkdownDocument::parse("\"quoted\" -- https://a.b/c and...");
    // When the punctuation changes touch no address, the written string stays empty.
    QCOMPARE(prose.children().at(0).children().at(0).writtenString(), QString());
}

void MarkdownDocumentTest::deepNestingKeepsItsText_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("text");
    // 5000 levels of each construct, far beyond the 200 the tree may reach.
    const int n = 5000;
    QTest::newRow("quotes") << QString(">").repeated(n) + " deep *x*\n> y"
                            << "deep x y";
    QTest::newRow("lists") << QString("- ").repeated(n) + "deep"
                           << "deep";
    QTest::newRow("images in image text")
        << QString("![").repeated(n) + "deep" + QString("](a)").repeated(n) << "deep";
    // Directive bodies count only because every row is parsed with BlockDirectives.
    QTest::newRow("directive bodies")
        << QString("@a {\n").repeated(n) + "deep\n" + QString("}\n").repeated(n) << "deep";
}

// Every walk over the tree recurses: however deep the text nests, the tree
// stays shallow enough to walk, and no word is lost.
void MarkdownDocumentTest::deepNestingKeepsItsText()
{
    QFETCH(QString, markdown);
    QFETCH(QString, text);
    const MarkdownDocument document =
        MarkdownDocument::parse(markdown, MarkdownParseOptions::BlockDirectives);
    // On failure, prints the depth actually reached.
    QVERIFY2(depthOf(document.root()) < 200, qPrintable(QString::number(depthOf(document.root()))));
    // On failure, prints the last 200 characters of the collected text, where the deepest words
    // would be.
    QVERIFY2(textOf(document.root()).contains(text),
             qPrintable(textOf(document.root()).right(200)));
}

QTEST_GUILESS_MAIN(MarkdownDocumentTest)
#include "tst_markdowndocument.moc"
