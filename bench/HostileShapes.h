#pragma once

#include <QString>

#include <functional>

// Note shapes that stress the Markdown parser and our passes over its
// output, each beside an ordinary note of the same characters and size,
// for the benchmarks that time how their cost grows with their size.
namespace HostileShapes {

// A shape and its baseline, each made to about `size` characters.
struct Shape
{
    const char *name;
    std::function<QString(qsizetype)> shaped;
    std::function<QString(qsizetype)> ordinary;
};

// The piece repeated until the text holds `size` characters.
inline QString repeated(const QString &piece, qsizetype size)
{
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

// A header row, its delimiter row and one body row, all of the same
// thousands of columns.
inline QString wideTable(qsizetype size)
{
    const qsizetype columns = size / 6;
    QString text;
    text.reserve(size + 8);
    for (const char *cell : {"|c", "|-", "|x"}) {
        text += repeated(QString::fromLatin1(cell), columns * 2);
        text += QStringLiteral("|\n");
    }
    return text;
}

// Tables of eight columns, with as many rows as fill the size.
inline QString narrowTables(qsizetype size)
{
    QString text;
    text.reserve(size + 40);
    while (text.size() < size) {
        text += QStringLiteral("|c|c|c|c|c|c|c|c|\n|-|-|-|-|-|-|-|-|\n");
        for (int row = 0; row < 20 && text.size() < size; ++row)
            text += QStringLiteral("|x|x|x|x|x|x|x|x|\n");
        text += u'\n';
    }
    return text;
}

// "> x", then "> > x", then "> > > x", one level deeper on every line.
inline QString quotesDeepening(qsizetype size)
{
    QString text;
    text.reserve(size + 16);
    QString prefix;
    while (text.size() < size) {
        prefix += QStringLiteral("> ");
        text += prefix + QStringLiteral("x\n");
    }
    return text;
}

// Quotations three levels deep at most, a blank line between them.
inline QString quotesShallow(qsizetype size)
{
    return repeated(QStringLiteral("> x\n> > x\n> > > x\n\n"), size);
}

} // namespace HostileShapes
