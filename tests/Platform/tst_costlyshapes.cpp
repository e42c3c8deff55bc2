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
    void wideTablesReadAsTheLibraryDoes_data();
    void wideTablesReadAsTheLibraryDoes();
    void wideTableCellsKeepTheirPlaces();
    void tableTooWideReadAsWritten();
    void shortRowsFilledUpToABound();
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

// Cells without a separator at either end.
QString bareRow(int cells, const QString &cell = "x")
{
    QStringList list;
    for (int index = 0; index < cells; ++index)
        list << cell;
    return list.join('|') + "\n";
}

// The cells of each of the table's rows.
QList<int> cellsPerRow(cmark_node *table)
{
    QList<int> counts;
    for (cmark_node *row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
        int cells = 0;
        for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
            ++cells;
        counts << cells;
    }
    return counts;
}

cmark_node *firstTable(const MarkdownDocumentParse &parse)
{
    if (parse.parts().empty())
        return nullptr;
    cmark_iter *iter = cmark_iter_new(cmark_node_parent(parse.parts().front().first));
    cmark_node *found = nullptr;
    while (!found && cmark_iter_next(iter) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iter);
        if (QByteArray(cmark_node_get_type_string(node)) == "table")
            found = node;
    }
    cmark_iter_free(iter);
    return found;
}

// Tables of any width read as the library reads them: the same cells, the
// same alignments, the same inline content, and the lines that make no
// table the same text.
void CostlyShapesTest::wideTablesReadAsTheLibraryDoes_data()
{
    QTest::addColumn<QString>("text");
    const int cut = WideTableRows::maxCells;
    for (const int width : {cut - 1, cut, cut + 1, cut + 2, cut + 3, 300}) {
        const QString name = QString::number(width) + " columns, ";
        QTest::newRow(qPrintable(name + "outer separators"))
            << row(width, "c") + row(width, "-") + row(width) + row(width + 7, "y") + row(3, "z");
        QTest::newRow(qPrintable(name + "no outer separators"))
            << bareRow(width, "c") + bareRow(width, "-") + bareRow(width) + bareRow(width + 7, "y") +
                bareRow(3, "z");
        QTest::newRow(qPrintable(name + "only the header opens with one"))
            << row(width, "c") + bareRow(width, "-") + bareRow(width + 3) + row(width);
        QTest::newRow(qPrintable(name + "only the delimiter row opens with one"))
            << bareRow(width, "c") + row(width, "-") + row(width + 3) + bareRow(width);
    }
    const int wide = 300;
    QTest::newRow("alignments past the cut")
        << row(wide, "c") + repeated("|:-|-:|:-:| --- ", wide / 4) + "|\n" + row(wide);
    QTest::newRow("escaped separators and code spans past the cut")
        << row(wide, "c") + row(wide, "-") + row(wide, "a\\|b") + row(wide, "`x\\|y` \\\\| z") +
            row(wide, " `p|q` ");
    QTest::newRow("inline content, quotes and dashes past the cut")
        << row(wide, "*c*") + row(wide, "-") + row(wide, "\"x\" y's -- [l](/u) **b** ~~s~~") +
            row(wide, "[ref] <b>raw</b> x---y");
    QTest::newRow("link defined after the table")
        << row(wide, "[ref]") + row(wide, "-") + row(wide, "[ref]") + "\n[ref]: /address\n";
    QTest::newRow("white space around cells")
        << row(wide, "  c \t") + row(wide, " :--: ") + row(wide, "\t x  ");
    QTest::newRow("short and empty rows")
        << row(wide, "c") + row(wide, "-") + row(2) + "x\n" + "|\n" + row(wide / 2) + "\nafter\n";
    QTest::newRow("header and delimiter row only") << row(wide, "c") + row(wide, "-");
    QTest::newRow("no final line break") << row(wide, "c") + row(wide, "-") + repeated("|x", wide);
    QTest::newRow("line breaks CR LF")
        << QString(row(wide, "c") + row(wide, "-") + row(wide)).replace("\n", "\r\n");
    QTest::newRow("after a paragraph line")
        << "intro\n" + row(wide, "c") + row(wide, "-") + row(wide) + "\n|a|b|\n|-|-|\n|c|d|\n";
    QTest::newRow("in a quotation")
        << "> " + row(wide, "c") + "> " + row(wide, "-") + "> " + row(wide) + "> " + row(4);
    QTest::newRow("in a list item")
        << "- " + row(wide, "c") + "  " + row(wide, "-") + "  " + row(wide) + "- next\n";
    QTest::newRow("in a code block") << "```\n" + row(wide, "c") + row(wide, "-") + "```\n";
    QTest::newRow("two wide tables")
        << row(wide, "c") + row(wide, "-") + row(wide) + "\n" + bareRow(wide + 9, "d") +
            bareRow(wide + 9, "-:") + bareRow(wide + 9);
    QTest::newRow("header has a cell more than the delimiter row")
        << row(wide + 1, "c") + row(wide, "---") + row(wide) + "\nafter\n";
    QTest::newRow("delimiter row holds a cell that is no delimiter past the cut")
        << row(wide, "c") + row(wide - 1, "---") + "|x|\n" + row(wide);
}

void CostlyShapesTest::wideTablesReadAsTheLibraryDoes()
{
    QFETCH(QString, text);
    const MarkdownDocumentParse parse(text, MarkdownParseOptions::None);
    const auto library = libraryReading(text.toUtf8());
    QCOMPARE(documentHtml(parse), html(library.get(), CMARK_OPT_DEFAULT));
}

// Where a cell of a wide table stands in the text, as the library tells it.
void CostlyShapesTest::wideTableCellsKeepTheirPlaces()
{
    const int wide = 300;
    const QString text = "> " + row(wide, "c") + "> " + row(wide, " :- ") + ">   " +
        row(wide, " x ") + "> " + bareRow(wide, "y");
    const MarkdownDocumentParse parse(text, MarkdownParseOptions::None);
    const auto library = libraryReading(text.toUtf8());
    const auto cellPlaces = [](cmark_node *root) {
        QByteArrayList found;
        const QByteArray all = places(root);
        for (const QByteArray &line : all.split('\n')) {
            if (line.contains("<table_cell"))
                found << line.trimmed();
        }
        return found;
    };
    QCOMPARE(cellPlaces(cmark_node_parent(parse.parts().front().first)),
             cellPlaces(library.get()));
}

// A table wider than the library's tables can count is its lines' text as
// written: no dash made of its delimiter row, no word lost.
void CostlyShapesTest::tableTooWideReadAsWritten()
{
    const int columns = WideTableRows::maxColumns;
    const QString delimiter = repeated("|---", columns + 1) + "|";
    const QString text = row(columns + 1, "c") + delimiter + "\n" + row(2) + "\nafter\n";
    const MarkdownDocumentParse parse(text, MarkdownParseOptions::None);
    QVERIFY(!firstTable(parse));
    const QByteArray out = documentHtml(parse);
    QVERIFY(out.contains(QString(row(columns + 1, "c") + delimiter + "\n|x|x|").toUtf8()));
    QVERIFY(!out.contains("\xE2\x80\x94"));
    QVERIFY(!out.contains("\xE2\x80\x93"));
    QVERIFY(out.contains("<p>after</p>"));

    // The widest table kept is a table of all its columns.
    const QString widest = row(columns, "c") + row(columns, "-") + row(columns + 3) + row(1);
    const MarkdownDocumentParse kept(widest, MarkdownParseOptions::None);
    cmark_node *table = firstTable(kept);
    QVERIFY(table);
    QCOMPARE(int(cmark_gfm_extensions_get_table_columns(table)), columns);
    QCOMPARE(cellsPerRow(table), (QList<int>{columns, columns, columns}));
}

// Rows far shorter than their wide table are filled with empty cells up to
// a bound for the whole reading; past it they keep only their own.
void CostlyShapesTest::shortRowsFilledUpToABound()
{
    const int columns = 1000;
    const int rows = WideTableRows::maxFilledCells / (columns - 1) + 10;
    const QString text = row(columns, "c") + row(columns, "-") + repeated("x\n", rows);
    const MarkdownDocumentParse parse(text, MarkdownParseOptions::None);
    cmark_node *table = firstTable(parse);
    QVERIFY(table);
    const QList<int> cells = cellsPerRow(table);
    QCOMPARE(cells.size(), rows + 1);
    QCOMPARE(cells.front(), columns);
    qint64 filled = 0;
    for (qsizetype index = 1; index < cells.size(); ++index) {
        QVERIFY(cells[index] >= 1);
        filled += cells[index] - 1;
    }
    QVERIFY(filled <= WideTableRows::maxFilledCells);
    QVERIFY(filled > WideTableRows::maxFilledCells - columns);
    QCOMPARE(cells.back(), 1);
}

void CostlyShapesTest::cutsOnlyRowsTooLong()
{
    // A row that opens with a separator keeps one more, so that it keeps
    // as many cells as one that does not.
    const int kept = WideTableRows::maxCells + 1;
    const std::string shortRow = "|a|b|\n";
    const std::string longRow = (QString("|x").repeated(kept + 5) + "|").toStdString();
    const std::string bare = (QString("x|").repeated(kept + 5)).toStdString();
    const std::string escaped = (QString("x\\|").repeated(kept + 5)).toStdString();
    const std::string quoted = "> - " + longRow;
    const std::string text =
        shortRow + longRow + "\r\n" + escaped + "\n" + bare + "\n" + quoted + "\n" + longRow;
    const WideTableRows::Cut cut = WideTableRows::cut(text);
    QCOMPARE(cut.lines, (std::vector<int>{2, 4, 5, 6}));
    const std::string keptRow = (QString("|x").repeated(kept) + "|").toStdString();
    const std::string keptBare = (QString("x|").repeated(kept)).toStdString();
    QCOMPARE(QString::fromStdString(cut.text),
             QString::fromStdString(shortRow + keptRow + "\r\n" + escaped + "\n" + keptBare +
                                    "\n> - " + keptRow + "\n" + keptRow + "\n"));
    const std::vector<int> only{4};
    QCOMPARE(WideTableRows::cut(text, &only).lines, only);
    QVERIFY(WideTableRows::cut(shortRow + escaped).lines.empty());
}

QTEST_GUILESS_MAIN(CostlyShapesTest)
#include "tst_costlyshapes.moc"
