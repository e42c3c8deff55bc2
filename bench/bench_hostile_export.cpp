// Notes shaped so that one of their renderings could cost more than their
// size, each at 10, 40 and 160 KB beside an ordinary note of the same size
// made of the same markup at the depth and width people write it:
//   wide_table                  a table of thousands of columns, beside
//                               tables of eight columns;
//   quotes_deepening            "> x", "> > x", ... one level deeper on every
//                               line, beside quotations three deep at most;
//   nested_ordered_lists        "7. 7. 7. ..." on one line, beside lines of
//                               "7. 7. 7. item";
//   nested_raw_tables           "<table><tr><td>word " never closed, beside
//                               closed one-row tables;
//   nested_raw_row_text         "<table><tr>word " (text among rows) never
//                               closed, beside the same closed tables;
//   nested_raw_ordered_lists    "<ol start="7"><li>word " never closed,
//                               beside closed one-item lists;
//   nested_raw_bulleted_lists   "<ul>word " never closed (text where only
//                               items may stand), beside closed ones;
//   nested_raw_description_lists "<dl><dt>word " never closed, beside
//                               closed ones;
//   nested_raw_details          "<details>word " never closed (no summary),
//                               beside closed ones;
//   nested_raw_quotes           "<blockquote>word " never closed, beside
//                               closed quotations;
//   quoted_preformatted_lines   one quoted code block of thousands of lines,
//                               beside quoted code blocks of four lines;
//   nested_quoted_preformatted  the same six quotations deep;
//   quoted_raw_pre_lines        "> <pre>let x = 1;" on every line, the raw
//                               pre elements never closed, beside four such
//                               lines to a quotation.
// Each runs through every path a note takes: the preview's HTML body, the
// plain text, the e-mail page's HTML, the e-mail page's plain text and the
// EPUB chapter. The paths build on each other (the e-mail text is the
// e-mail page read back, the chapter is the body made XHTML), so the
// difference between two paths is the cost of the later stage.
//
// Each iteration is one pair, back to back, the order turning. Both sides
// report wall and processor time (this thread's), and the shape's processor
// time as a multiple of the ordinary note's; the machine's load is printed
// before and after. Target: at 160 KB each shape within a few times its
// ordinary note.
#include "AlternatingPair.h"
#include "Export/EmailComposer.h"
#include "Export/XhtmlChapter.h"
#include "HostileShapes.h"
#include "ShapeBesideOrdinary.h"
#include "MachineFigures.h"
#include "Platform/MarkdownDocument.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/MarkdownPlainTextRenderer.h"
#include "Rendering/NoteHtmlBody.h"
#include "Rendering/Theme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace HostileShapes;

// Pieces, `perBlock` at a time, each group followed by a blank line.
QString inBlocks(const QString &piece, int perBlock, qsizetype size)
{
    QString text;
    text.reserve(size + piece.size() * perBlock + 1);
    while (text.size() < size) {
        for (int i = 0; i < perBlock; ++i)
            text += piece;
        text += u'\n';
    }
    return text;
}

QString withLastParagraph(const QString &text)
{
    return text + QStringLiteral("\n\nLast paragraph.\n");
}

const std::vector<Shape> &shapes()
{
    static const QString closedTable =
        QStringLiteral("<table><tr><td>word</td><td>word</td></tr></table>\n");
    static const std::vector<Shape> list{
        {"wide_table", wideTable, narrowTables},
        {"quotes_deepening", quotesDeepening, quotesShallow},
        {"nested_ordered_lists",
         [](qsizetype size) { return withLastParagraph(repeated(QStringLiteral("7. "), size)); },
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral("7. 7. 7. item\n"), size));
         }},
        {"nested_raw_tables",
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral("<table><tr><td>word "), size));
         },
         [](qsizetype size) { return withLastParagraph(inBlocks(closedTable, 4, size)); }},
        {"nested_raw_row_text",
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral("<table><tr>word "), size));
         },
         [](qsizetype size) { return withLastParagraph(inBlocks(closedTable, 4, size)); }},
        {"nested_raw_ordered_lists",
         [](qsizetype size) {
             return withLastParagraph(
                 repeated(QStringLiteral("<ol start=\"7\"><li>word "), size));
         },
         [](qsizetype size) {
             return withLastParagraph(
                 inBlocks(QStringLiteral("<ol start=\"7\"><li>word</li></ol>\n"), 4, size));
         }},
        {"nested_raw_bulleted_lists",
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral("<ul>word "), size));
         },
         [](qsizetype size) {
             return withLastParagraph(inBlocks(QStringLiteral("<ul>word</ul>\n"), 4, size));
         }},
        {"nested_raw_description_lists",
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral("<dl><dt>word "), size));
         },
         [](qsizetype size) {
             return withLastParagraph(
                 inBlocks(QStringLiteral("<dl><dt>word</dt></dl>\n"), 4, size));
         }},
        {"nested_raw_details",
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral("<details>word "), size));
         },
         [](qsizetype size) {
             return withLastParagraph(
                 inBlocks(QStringLiteral("<details>word</details>\n"), 4, size));
         }},
        {"nested_raw_quotes",
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral("<blockquote>word "), size));
         },
         [](qsizetype size) {
             return withLastParagraph(
                 inBlocks(QStringLiteral("<blockquote>word</blockquote>\n"), 4, size));
         }},
        {"quoted_preformatted_lines",
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral(">     let x = 1;\n"), size));
         },
         [](qsizetype size) {
             return withLastParagraph(inBlocks(QStringLiteral(">     let x = 1;\n"), 4, size));
         }},
        {"nested_quoted_preformatted",
         [](qsizetype size) {
             return withLastParagraph(
                 repeated(QStringLiteral("> > > > > >     code\n"), size));
         },
         [](qsizetype size) {
             return withLastParagraph(
                 inBlocks(QStringLiteral("> > > > > >     code\n"), 4, size));
         }},
        {"quoted_raw_pre_lines",
         [](qsizetype size) {
             return withLastParagraph(repeated(QStringLiteral("> <pre>let x = 1;\n"), size));
         },
         [](qsizetype size) {
             return withLastParagraph(
                 inBlocks(QStringLiteral("> <pre>let x = 1;\n"), 4, size));
         }},
    };
    return list;
}

NoteHtmlBody::ImageSources storedImagesOnly()
{
    NoteHtmlBody::ImageSources sources;
    sources.attachmentURI = [](const QUuid &) { return std::optional<QString>(); };
    return sources;
}

QString body(const QString &markdown)
{
    return NoteHtmlBody::build(MarkdownParserService(), markdown, storedImagesOnly());
}

QString emailPage(const QString &markdown)
{
    return MarkdownParserService::emailDocument(QStringLiteral("Note"), body(markdown),
                                                Theme::light().typography);
}

const std::vector<Path> &paths()
{
    static const std::vector<Path> list{
        {"preview_html", [](const QString &text) { benchmark::DoNotOptimize(body(text)); }},
        {"plain_text",
         [](const QString &text) {
             benchmark::DoNotOptimize(
                 MarkdownPlainTextRenderer().render(MarkdownDocument::parse(text)));
         }},
        {"email_html", [](const QString &text) { benchmark::DoNotOptimize(emailPage(text)); }},
        {"email_text",
         [](const QString &text) {
             benchmark::DoNotOptimize(EmailComposer::plainText(emailPage(text)));
         }},
        {"epub_chapter",
         [](const QString &text) { benchmark::DoNotOptimize(XhtmlChapter(body(text)).body()); }},
    };
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    for (const Shape &shape : shapes()) {
        for (const Path &path : paths()) {
            const std::string name = std::string(shape.name) + "/" + path.name;
            benchmark::RegisterBenchmark(name.c_str(), shapeBesideOrdinary, shape, path)
                ->Arg(10 << 10)
                ->Arg(40 << 10)
                ->Arg(160 << 10)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("load before: %s\n", loadAverage().c_str());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("load after: %s\n", loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
