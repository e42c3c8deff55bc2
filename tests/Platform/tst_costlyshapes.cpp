#include "Platform/MarkdownDocumentParse.h"
#include "Platform/MarkdownParse/CmarkParsers.h"
#include "Platform/MarkdownParse/WideTableRows.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>

// Notes whose straight quotes, or whose table rows' cells, cmark-gfm would
// spend the square of their number on. Their reading must come out as the
// library's own reading of the same text (its HTML, block positions
// included), with the quotes settled before the library pairs them where
// the reading settles them, and rows cut where no table keeps their cells.
// Sizes are small enough for the library alone to read them quickly.
namespace {

struct Freed
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
    void operator()(char *text) const { free(text); }
};

QByteArray html(cmark_node *node, int options)
{
    std::unique_ptr<char, Freed> out(cmark_render_html(node, options, nullptr));
    return QByteArray(out.get());
}

// The nodes with their places in the text, inlines included. A settled
// quote is written in three bytes instead of one, so the text after it
// stands further on.
QByteArray places(cmark_node *node)
{
    std::unique_ptr<char, Freed> out(cmark_render_xml(node, CMARK_OPT_SOURCEPOS));
    return QByteArray(out.get());
}

// The library's own reading, with the parser the program uses.
std::unique_ptr<cmark_node, Freed> libraryReading(const QByteArray &text)
{
    cmark_parser *parser = CmarkParsers::reused(true);
    cmark_parser_feed(parser, text.constData(), size_t(text.size()));
    return std::unique_ptr<cmark_node, Freed>(cmark_parser_finish(parser));
}

// The blocks of the parts, directives' bodies included, each rendered alone.
void renderParts(const std::vector<MarkdownDocumentParse::Part> &parts, QByteArray &out,
                 QByteArray &where)
{
    for (const MarkdownDocumentParse::Part &part : parts) {
        if (part.isDirective) {
            renderParts(part.children, out, where);
            continue;
        }
        for (cmark_node *node = part.first; node != part.end; node = cmark_node_next(node)) {
            out += html(node, CMARK_OPT_DEFAULT);
            where += places(node);
        }
    }
}

void renderLibraryBlocks(cmark_node *root, QByteArray &out, QByteArray &where)
{
    for (cmark_node *node = cmark_node_first_child(root); node; node = cmark_node_next(node)) {
        out += html(node, CMARK_OPT_DEFAULT);
        where += places(node);
    }
}

QString repeated(const QString &piece, int count)
{
    return piece.repeated(count);
}

// The library's reading without the table extension: every table a
// paragraph of its lines.
std::unique_ptr<cmark_node, Freed> readingWithoutTables(const QByteArray &text)
{
    std::unique_ptr<cmark_parser, void (*)(cmark_parser *)> parser(
        cmark_parser_new(CMARK_OPT_SMART), cmark_parser_free);
    cmark_gfm_core_extensions_ensure_registered();
    for (const char *name : {"strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension(name));
    cmark_parser_feed(parser.get(), text.constData(), size_t(text.size()));
    return std::unique_ptr<cmark_node, Freed>(cmark_parser_finish(parser.get()));
}

// A row of `cells` cells "x" with a pipe at each end.
QString row(int cells, const QString &cell = "x")
{
    return repeated("|" + cell, cells) + "|\n";
}

QByteArray documentHtml(const MarkdownDocumentParse &parse)
{
    if (parse.parts().empty())
        return {};
    return html(cmark_node_parent(parse.parts().front().first), CMARK_OPT_DEFAULT);
}

} // namespace

class CostlyShapesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void readsAsTheLibraryDoes_data();
    void readsAsTheLibraryDoes();
    void directiveBodiesReadAsTheLibraryDoes();
    void mixedTextsReadAsTheLibraryDoes();

    void longRowsReadAsTheLibraryDoes_data();
    void longRowsReadAsTheLibraryDoes();
    void tablesTooWideReadAsText_data();
    void tablesTooWideReadAsText();
    void cutsOnlyRowsTooLong();
};

void CostlyShapesTest::readsAsTheLibraryDoes_data()
{
    QTest::addColumn<QString>("text");
    // Whether the quotes are settled before the library pairs them (the
    // inline places move on); where they are not, the text holds something
    // in which a quote may stay straight or its pairing depend on quotes.
    QTest::addColumn<bool>("settled");

    QTest::newRow("run of double quotes") << QString(600, u'"') + "\n" << true;
    QTest::newRow("run of single quotes") << QString(600, u'\'') + "\n" << true;
    QTest::newRow("run without a final line break") << QString(600, u'"') << true;
    QTest::newRow("run over the lines of one paragraph")
        << repeated(QString(60, u'"') + "\n", 10) + "\n" + repeated(QString(40, u'\'') + "\r\n", 10)
        << true;
    QTest::newRow("quote before every letter") << repeated("\"a", 400) + "\n" << true;
    QTest::newRow("one quoted word, then apostrophes") << "'a' " + repeated("don't ", 400) + "\n"
                                                       << true;
    QTest::newRow("one quoted word, then inch marks")
        << "He said \"x\". " + repeated("5\" ", 400) << true;
    QTest::newRow("openers and closers in turns") << repeated("'a' \"b\" 'c d' x'y ", 100) + "\n"
                                                  << true;
    QTest::newRow("openers, then closers") << repeated("'a ", 200) + repeated("b' ", 200) + "\n"
                                           << true;
    QTest::newRow("escaped quotes") << repeated("\\\"a \\' \"b\" \\\\\"c 'd\\' ", 60) + "\n"
                                    << true;
    QTest::newRow("letters and punctuation beyond ASCII")
        << repeated(QString::fromUtf8("„a\" «'b'» 'żółw' ’x' \u00A0\"c\"\u00A0 \u3000'd' "), 40) +
            "\n"
        << true;
    QTest::newRow("after parentheses and brackets")
        << repeated("(\"a\") ('b') [\"c\" [' x)' ", 50) + "\n"
        << true;
    QTest::newRow("smart dashes and ellipses beside quotes")
        << repeated("\"--\"...'---' 'a...' ", 60) + "\n"
        << true;
    QTest::newRow("heading") << "# " + QString(400, u'"') + "\n\ntext\n" << true;
    QTest::newRow("setext heading") << repeated("'a' b' ", 100) + "\n===\n" << true;
    QTest::newRow("table cells") << "|a|b|\n|-|-|\n|" + repeated("\"x\"y'", 100) + "|'z|\n|" +
            repeated("'", 300) +
            "|x|\n" << true;
    QTest::newRow("quotation and list item") << "> " + repeated("'a' b'c' ", 80) + "\n\n- " +
            QString(300, u'"') + "\n" << true;
    QTest::newRow("hard line breaks between quotes") << repeated("\"a\"  \n'b'\\\nc' ", 80) + "\n"
                                                     << true;
    QTest::newRow("entities beside quotes") << repeated("&quot;\"&#39;'a' &amp;\" ", 80) + "\n"
                                            << true;
    // Whether a failed emphasis search finds its opener later can depend on
    // the quotes left on the library's stack.
    QTest::newRow("emphasis leaves the pairing to the library")
        << repeated("**x \"___\"*_* 'a *b' c* d' ", 60) + "\n"
        << false;
    QTest::newRow("strikethrough leaves the pairing to the library")
        << repeated("~~'a~~ b' ~c' d~ e' ", 60) + "\n"
        << false;
    QTest::newRow("code spans keep their quotes") << repeated("`'\"'` \"a\" ", 100) + "\n" << false;
    QTest::newRow("raw HTML keeps its quotes")
        << repeated("<span title=\"'x'\">\"a\"</span> ", 60) + "\n"
        << false;
    QTest::newRow("link titles keep their quotes") << repeated("[a](/u \"t\") 'b' ", 80) + "\n"
                                                   << false;
    QTest::newRow("code block keeps its quotes") << "```\n" + QString(600, u'"') + "\n```\n"
                                                 << false;
    QTest::newRow("few quotes") << repeated("\"a\" ", 50) + "\n" << false;
}

void CostlyShapesTest::readsAsTheLibraryDoes()
{
    QFETCH(QString, text);
    QFETCH(bool, settled);
    const QByteArray utf8 = text.toUtf8();
    const auto library = libraryReading(utf8);
    QByteArray expected;
    QByteArray libraryPlaces;
    renderLibraryBlocks(library.get(), expected, libraryPlaces);

    const MarkdownDocumentParse parse(text, MarkdownParseOptions::BlockDirectives);
    QByteArray actual;
    QByteArray ourPlaces;
    renderParts(parse.parts(), actual, ourPlaces);
    QCOMPARE(actual, expected);
    QCOMPARE(ourPlaces != libraryPlaces, settled);

    // The blocks keep their places in the text.
    if (!parse.parts().empty()) {
        cmark_node *root = cmark_node_parent(parse.parts().front().first);
        QCOMPARE(html(root, CMARK_OPT_SOURCEPOS), html(library.get(), CMARK_OPT_SOURCEPOS));
    }
}

// A directive's body is read apart from the text around it, and settled
// there as well.
void CostlyShapesTest::directiveBodiesReadAsTheLibraryDoes()
{
    const QString body = repeated("'a' b' \"c\" ", 100);
    const QString text = "Before 'x' y'\n\n@Note {\n" + body + "\n}\nafter \"z\"\n";
    const MarkdownDocumentParse parse(text, MarkdownParseOptions::BlockDirectives);
    QCOMPARE(parse.parts().size(), size_t(3));
    QVERIFY(parse.parts()[1].isDirective);
    QByteArray actual;
    QByteArray ourPlaces;
    renderParts(parse.parts()[1].children, actual, ourPlaces);

    const auto library = libraryReading((body + "\n").toUtf8());
    QByteArray expected;
    QByteArray libraryPlaces;
    renderLibraryBlocks(library.get(), expected, libraryPlaces);
    QCOMPARE(actual, expected);
    QVERIFY(ourPlaces != libraryPlaces);
}

// Paragraphs drawn at random from the pieces the quotes' reading depends on
// (letters, spaces, punctuation, escapes, line breaks, letters and spaces
// beyond ASCII), each line starting with a letter so that most paragraphs
// hold hundreds of quotes.
void CostlyShapesTest::mixedTextsReadAsTheLibraryDoes()
{
    const QStringList pieces = {"'",
                                "'",
                                "'",
                                "\"",
                                "\"",
                                " ",
                                " ",
                                "a",
                                "b",
                                "\\",
                                "\na",
                                "(",
                                ")",
                                "[",
                                "-",
                                ".",
                                "|",
                                "#",
                                "> ",
                                "- ",
                                "!",
                                "1",
                                ":",
                                "\t",
                                "&amp;",
                                QString::fromUtf8("ż"),
                                QString(QChar(0x00A0)),
                                QString::fromUtf8("“"),
                                QString::fromUtf8("’")};
    QRandomGenerator random(67);
    int settledRounds = 0;
    for (int round = 0; round < 40; ++round) {
        QString text;
        while (text.size() < 3000)
            text += pieces[random.bounded(int(pieces.size()))];
        const QByteArray utf8 = text.toUtf8();
        const auto library = libraryReading(utf8);
        const MarkdownDocumentParse parse(text, MarkdownParseOptions::None);
        if (parse.parts().empty()) {
            QVERIFY(!cmark_node_first_child(library.get()));
            continue;
        }
        cmark_node *root = cmark_node_parent(parse.parts().front().first);
        QCOMPARE(html(root, CMARK_OPT_SOURCEPOS), html(library.get(), CMARK_OPT_SOURCEPOS));
        if (places(root) != places(library.get()))
            ++settledRounds;
    }
    QVERIFY(settledRounds >= 10);
}

void CostlyShapesTest::longRowsReadAsTheLibraryDoes_data()
{
    QTest::addColumn<QString>("text");
    const int many = WideTableRows::maxCells * 2 + 40;
    QTest::newRow("body row of a narrow table") << "|a|b|\n|-|-|\n" + row(many) + "|y|z|\n";
    QTest::newRow("rows without outer pipes")
        << "a|b\n-|-\n" + repeated("x|", many) + "\n" + repeated("y|", many);
    QTest::newRow("cells with inline content")
        << "|a|b|c|\n|:-|:-:|-:|\n" + repeated(row(many, "*x* `y` \"z\""), 4);
    QTest::newRow("escaped pipes") << "|a|b|\n|-|-|\n" + row(many, "x\\|");
    QTest::newRow("table in a quotation") << "> |a|b|\n> |-|-|\n> " + row(many);
    QTest::newRow("table in a list item") << "- |a|b|\n  |-|-|\n  " + row(many);
    QTest::newRow("line breaks CR LF") << "|a|b|\r\n|-|-|\r\n" + repeated("|x", many) + "|\r\n";
    QTest::newRow("no final line break") << "|a|b|\n|-|-|\n" + repeated("|x", many);
    QTest::newRow("in a code block") << "```\n" + row(many) + "```\n";
    QTest::newRow("in a paragraph") << "text\n" + row(many) + "more\n";
    QTest::newRow("code block, then a table")
        << "```\n" + row(many) + "```\n\n|a|b|\n|-|-|\n" + row(many);
    QTest::newRow("long delimiter row is no table") << "|a|b|\n" + row(many, "-") + "|x|y|\n";
    QTest::newRow("widest table kept")
        << row(WideTableRows::maxCells, "c") + row(WideTableRows::maxCells, "-") + row(many);
    QTest::newRow("directive body")
        << "@Note {\n|a|b|\n|-|-|\n" + row(many) + "}\n\n|c|d|\n|-|-|\n" + row(many);
}

void CostlyShapesTest::longRowsReadAsTheLibraryDoes()
{
    QFETCH(QString, text);
    const MarkdownDocumentParse parse(text, MarkdownParseOptions::BlockDirectives);
    QByteArray actual;
    QByteArray ourPlaces;
    renderParts(parse.parts(), actual, ourPlaces);

    // A directive's body is read apart, as the text it holds.
    QString libraryText = text;
    if (text.startsWith("@Note {\n"))
        libraryText = text.mid(8).replace("}\n\n", "\n");
    const auto library = libraryReading(libraryText.toUtf8());
    QByteArray expected;
    QByteArray libraryPlaces;
    renderLibraryBlocks(library.get(), expected, libraryPlaces);
    QCOMPARE(actual, expected);
}

// A table of more columns than any table keeps is read as its lines' text,
// as a paragraph.
void CostlyShapesTest::tablesTooWideReadAsText_data()
{
    QTest::addColumn<QString>("text");
    const int wide = WideTableRows::maxCells + 1;
    QTest::newRow("one column too many") << row(wide, "c") + row(wide, "-") + row(wide);
    QTest::newRow("thousands of columns")
        << row(3000, "c") + row(3000, "-") + row(3000) + "\nafter\n";
    QTest::newRow("after a paragraph line")
        << "intro\n" + row(wide, "c") + row(wide, "-") + row(2) + "\n|a|b|\n|-|-|\n|c|d|\n";
    QTest::newRow("in a quotation") << "> " + row(wide, "c") + "> " + row(wide, "-") + "> x\n";
    QTest::newRow("header and delimiter row only") << "intro\n" + row(wide, "c") + row(wide, "-");
}

void CostlyShapesTest::tablesTooWideReadAsText()
{
    QFETCH(QString, text);
    const MarkdownDocumentParse parse(text, MarkdownParseOptions::None);
    // The wide table's lines become paragraph text; a narrow table after it
    // stays a table.
    QByteArray expected;
    const QStringList pieces = text.split("\n\n");
    for (const QString &piece : pieces) {
        const bool narrow = piece.startsWith("|a|b|");
        const auto reading =
            narrow ? libraryReading(piece.toUtf8()) : readingWithoutTables(piece.toUtf8());
        QByteArray where;
        renderLibraryBlocks(reading.get(), expected, where);
    }
    QCOMPARE(documentHtml(parse), expected);
    QVERIFY(!documentHtml(parse).contains("<th>c</th>"));
}

void CostlyShapesTest::cutsOnlyRowsTooLong()
{
    const int kept = WideTableRows::maxCells + 1;
    const std::string shortRow = "|a|b|\n";
    const std::string longRow = (QString("|x").repeated(kept + 5) + "|").toStdString();
    const std::string escaped = (QString("x\\|").repeated(kept + 5)).toStdString();
    const std::string text = shortRow + longRow + "\r\n" + escaped + "\n" + longRow;
    const WideTableRows::Cut cut = WideTableRows::cut(text);
    QCOMPARE(cut.lines, (std::vector<int>{2, 4}));
    const std::string keptRow = (QString("|x").repeated(kept - 1) + "|").toStdString();
    QCOMPARE(QString::fromStdString(cut.text),
             QString::fromStdString(shortRow + keptRow + "\r\n" + escaped + "\n" + keptRow));
    const std::vector<int> only{4};
    QCOMPARE(WideTableRows::cut(text, &only).lines, only);
    QVERIFY(WideTableRows::cut(shortRow + escaped).lines.empty());
}

QTEST_GUILESS_MAIN(CostlyShapesTest)
#include "tst_costlyshapes.moc"
