#pragma once

#include <QString>
#include <QStringList>
#include <QtTest>

// Notes whose raw HTML a browser reshapes before it shows them: text and
// cells where a table holds neither, void elements libxml2 does not know,
// tables nested deeper than a page nests. Every visible word must reach
// the e-mail text and the EPUB chapter, in the order a browser shows them.
// Adds rows to a data table with the columns "markdown" (QString) and
// "words" (QStringList).
namespace RawHtmlShapes {

inline QStringList numbered(const QString &prefix, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << prefix + QString::number(i);
    return words;
}

inline void addWordsKeptRows()
{
    QTest::newRow("cells outside any row")
        << "<table><td>five</td><td>six</td></table>" << QStringList{"five", "six"};
    // A browser shows what stands among the rows before the table.
    QTest::newRow("text between rows")
        << "<table><tr><td>three</td></tr>stray<tr><td>four</td></tr></table>"
        << QStringList{"stray", "three", "four"};
    QTest::newRow("text in a column group")
        << "<table><colgroup>cols<col></colgroup><tr><td>one</td></tr></table>"
        << QStringList{"cols", "one"};
    QTest::newRow("rows beside row groups")
        << "<table><tr><td>one</td></tr><tbody><tr><td>two</td></tr></tbody>"
           "<tr><td>three</td></tr></table>"
        << QStringList{"one", "two", "three"};
    // libxml2 puts what follows an element it does not know as void inside it.
    QTest::newRow("text after an embed")
        << "one <embed src=\"e\">two three\n\nfour" << QStringList{"one", "two", "three", "four"};

    QString nested;
    for (int i = 0; i < 2000; ++i)
        nested += QStringLiteral("<table><tr><td>c%1\n").arg(i);
    QTest::newRow("tables nested 2,000 deep")
        << nested + QStringLiteral("\nLast paragraph.\n")
        << numbered(QStringLiteral("c"), 2000) + QStringList{"Last", "paragraph."};

    // Lists and quotations that raw HTML nests without a character per
    // level.
    QString items;
    QString quotations;
    for (int i = 0; i < 2000; ++i) {
        items += QStringLiteral("<ul><li>i%1\n").arg(i);
        quotations += QStringLiteral("<blockquote>q%1\n").arg(i);
    }
    QTest::newRow("list items nested 2,000 deep")
        << items + QStringLiteral("\nLast paragraph.\n")
        << numbered(QStringLiteral("i"), 2000) + QStringList{"Last", "paragraph."};
    QTest::newRow("quotations nested 2,000 deep")
        << quotations + QStringLiteral("\nLast paragraph.\n")
        << numbered(QStringLiteral("q"), 2000) + QStringList{"Last", "paragraph."};

    // A table whose rows, cells and what they hold reach the deepest level
    // a page nests: one row for each way its parts can meet that level.
    for (int depth = 504; depth < 512; ++depth) {
        const QString markdown = QStringLiteral("<div>\n").repeated(depth) +
            QStringLiteral("<table><caption>cap</caption><tr><td>a <b>b</b> c</td>"
                           "<td><p>d</p><ul><li>e</li></ul></td></tr>"
                           "<tr><td><table><tr><td>f</td></tr></table>g</td></tr></table>\n\n"
                           "Last words.\n");
        QTest::newRow(qPrintable(QStringLiteral("a table inside %1 elements").arg(depth)))
            << markdown
            << QStringList{"cap", "a", "b", "c", "d", "e", "f", "g", "Last", "words."};
    }
}

} // namespace RawHtmlShapes
