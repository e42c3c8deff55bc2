// qf-test-labels: gui webengine
#include "Export/PDFExporter.h"
#include "Export/Views/OwnPagesOnlyInterceptor.h"
#include "Export/Views/PdfPrintEngine.h"
#include "Export/Views/PdfWebPage.h"
#include "Export/Views/WebEnginePdfRenderer.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Support/FakeHttpServer.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

namespace {

constexpr int kExportTimeout = 120000;

Note note(const QString &title, const QString &content)
{
    Note n;
    n.id = QUuid::createUuid();
    n.title = title;
    n.content = content;
    return n;
}

// What a poppler tool prints for a file; empty when it fails.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class PdfExportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(),
                 "poppler-utils is missing: run scripts/setup.sh");
    }

    void realPdfPerPageSize_data()
    {
        QTest::addColumn<PageSize>("size");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("A4") << PageSize::a4 << 595.0 << 842.0;
        QTest::newRow("Letter") << PageSize::letter << 612.0 << 792.0;
        QTest::newRow("A5") << PageSize::a5 << 420.0 << 595.0;
    }

    void realPdfPerPageSize()
    {
        QFETCH(PageSize, size);
        QFETCH(double, width);
        QFETCH(double, height);
        ExportOptions options;
        options.pageSize = size;
        options.applyTheme = false;
        const QString path = exportToFile(
            note(QStringLiteral("Tom & Jerry"),
                 QStringLiteral("# Zażółć gęślą jaźń\n\nA table:\n\n| a | b |\n|---|---|\n| "
                                "one | two |\n")),
            options);
        QVERIFY(!path.isEmpty());

        const QString info = runTool(QStringLiteral("pdfinfo"), {path});
        const QRegularExpression sizeLine(
            QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
        const QRegularExpressionMatch match = sizeLine.match(info);
        QVERIFY2(match.hasMatch(), qPrintable(info));
        QVERIFY2(qAbs(match.captured(1).toDouble() - width) < 1.0, qPrintable(info));
        QVERIFY2(qAbs(match.captured(2).toDouble() - height) < 1.0, qPrintable(info));

        const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Zażółć gęślą jaźń")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("two")));
    }

    // Paper cannot scroll: a code line wider than the sheet is wrapped, with
    // the default sheet and with a theme, so every character is printed,
    // also of a word longer than a line.
    void longCodeLinesArePrintedWhole_data()
    {
        QTest::addColumn<bool>("applyTheme");
        QTest::newRow("theme") << true;
        QTest::newRow("print sheet") << false;
    }

    void longCodeLinesArePrintedWhole()
    {
        QFETCH(bool, applyTheme);
        QString words;
        QString token;
        for (int i = 0; i < 60; ++i) {
            words += QStringLiteral("w%1 ").arg(i, 2, 10, QLatin1Char('0'));
            token += QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        ExportOptions options;
        options.applyTheme = applyTheme;
        const QString path = exportToFile(
            note(QStringLiteral("Code"),
                 QStringLiteral("```\n") + words + QStringLiteral("END1\n") + token +
                     QStringLiteral("END2\n```\n\n    indented ") + words +
                     QStringLiteral("END3\n")),
            options);
        QVERIFY(!path.isEmpty());
        QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        const QString wordsPrinted = QString(words).remove(u' ');
        for (const QString &line : {wordsPrinted + QStringLiteral("END1"), token + QStringLiteral("END2"),
                                    QStringLiteral("indented") + wordsPrinted + QStringLiteral("END3")})
            QVERIFY2(text.contains(line), qPrintable(text));
    }

    // The page's background covers the whole sheet, every page of it, and
    // the text keeps 2 cm from the sheet's left edge and from its top on
    // the first page. White paper keeps that margin at the top of later
    // pages too.
    void pagesCoverTheSheetWithMargins_data()
    {
        QTest::addColumn<bool>("applyTheme");
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<bool>("darkPaper");
        QTest::newRow("dark theme") << true << Theme::dark() << true;
        QTest::newRow("light theme") << true << Theme::light() << false;
        QTest::newRow("print sheet") << false << Theme::dark() << false;
    }

    void pagesCoverTheSheetWithMargins()
    {
        QFETCH(bool, applyTheme);
        QFETCH(Theme, theme);
        QFETCH(bool, darkPaper);
        ExportOptions options;
        options.applyTheme = applyTheme;
        QString content = QStringLiteral("Wide first line of text with many words in it.\n\n");
        for (int i = 0; i < 120; ++i)
            content += QStringLiteral("Line %1 of a note that runs over pages.\n\n").arg(i);
        const QString path = exportToFile(note(QStringLiteral("Sheet"), content), options, theme);
        QVERIFY(!path.isEmpty());

        // 72 dpi: one pixel per point, so 2 cm is about 57 pixels.
        const QString prefix = m_dir.filePath(QStringLiteral("sheet-%1").arg(m_count));
        QProcess raster;
        raster.start(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path, prefix});
        QVERIFY(raster.waitForFinished(60000));
        const QStringList pages =
            QDir(m_dir.path())
                .entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files,
                           QDir::Name);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (int index = 0; index < pages.size(); ++index) {
            const QImage page =
                QImage(m_dir.filePath(pages.at(index))).convertToFormat(QImage::Format_RGB32);
            QVERIFY(!page.isNull());
            const QColor paper = page.pixelColor(2, 2);
            // Every corner of the sheet has the page's background, on the
            // last page too, below the end of the text.
            for (const QPoint corner : {QPoint(2, page.height() - 3), QPoint(page.width() - 3, 2),
                                        QPoint(page.width() - 3, page.height() - 3)})
                QCOMPARE(page.pixelColor(corner).name(), paper.name());
            QVERIFY2((paper.lightness() < 80) == darkPaper, qPrintable(paper.name()));
            // Where the ink starts, measured from the sheet's edges.
            int left = page.width();
            int top = page.height();
            int bottom = 0;
            for (int y = 0; y < page.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
                for (int x = 0; x < page.width(); ++x) {
                    if (qAbs(qGray(line[x]) - qGray(paper.rgb())) > 60) {
                        left = qMin(left, x);
                        top = qMin(top, y);
                        bottom = qMax(bottom, y);
                    }
                }
            }
            const QString where = QStringLiteral("page %1: text from x=%2, y=%3 to y=%4")
                                      .arg(index + 1)
                                      .arg(left)
                                      .arg(top)
                                      .arg(bottom);
            QVERIFY2(left >= 50 && left <= 70, qPrintable(where));
            if (index == 0 || !darkPaper)
                QVERIFY2(top >= 45 && top <= 90, qPrintable(where));
            if (index == pages.size() - 1 || !darkPaper)
                QVERIFY2(bottom <= page.height() - 50, qPrintable(where));
        }
    }

    // Nothing the note names reaches the network: not a refresh that would
    // take the page elsewhere, not an image, a style sheet, a frame or a
    // hint to connect early. The note's text is still what is printed, and
    // the page reused by a later export stays where it was put.
    void nothingReachesTheNetwork()
    {
        FakeHttpServer server;
        QVERIFY(server.isListening());
        const QString base = server.baseURL().toString();
        const QString content =
            QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=%1/refresh\">\n\n"
                           "<link rel=\"stylesheet\" href=\"%1/style.css\">\n"
                           "<link rel=\"preconnect\" href=\"%1\">\n"
                           "<link rel=\"prefetch\" href=\"%1/prefetch\">\n\n"
                           "<style>@import url(%1/import.css);</style>\n\n"
                           "Kept text <img src=\"%1/image.png\"> "
                           "<iframe src=\"%1/frame\"></iframe> "
                           "<video poster=\"%1/poster.png\"></video> "
                           "<a href=\"%1/link\">link</a>\n")
                .arg(base);
        PdfPrintEngine engine;
        // A navigation the page refuses ends as a stopped load of the
        // address it would have gone to.
        QList<QUrl> refused;
        for (int round = 0; round < 2; ++round) {
            PDFExporter exporter([&engine] { return engine.makeRenderer(); });
            QSignalSpy spy(&exporter, &Exporter::finished);
            exporter.start(note(QStringLiteral("Offline"), content), ExportOptions(),
                           Theme::light(), nullptr);
            auto *page = engine.findChild<PdfWebPage *>();
            QVERIFY(page);
            if (round == 0) {
                connect(page, &QWebEnginePage::loadingChanged, this,
                        [&refused](const QWebEngineLoadingInfo &info) {
                            if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
                                refused.append(info.url());
                        });
            }
            QVERIFY(spy.wait(kExportTimeout));
            const ExportResult result = spy.takeFirst().at(0).value<ExportResult>();
            QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));
            const QString path = m_dir.filePath(QStringLiteral("offline-%1.pdf").arg(round));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(result.bytes());
            file.close();
            QVERIFY(runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                        .contains(QStringLiteral("Kept text")));
            // The page printed tries the refresh once it has loaded, and the
            // page kept for the next export tries it again: each time it
            // stays where it is.
            const QUrl refresh(base + QStringLiteral("/refresh"));
            QTRY_COMPARE_WITH_TIMEOUT(refused.count(refresh), round + 1, kExportTimeout);
        }
        QCOMPARE(server.requestCount(), 0);
    }

    void onlyOwnPagesAndDataAreLoaded_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own page") << QStringLiteral("qfpage:abc") << true;
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,AA==") << true;
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:1/x") << false;
        QTest::newRow("https") << QStringLiteral("https://example.org/") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("web socket") << QStringLiteral("ws://example.org/") << false;
        QTest::newRow("blob") << QStringLiteral("blob:qfpage:abc") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://example.org/") << false;
    }

    void onlyOwnPagesAndDataAreLoaded()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(OwnPagesOnlyInterceptor::isAllowed(QUrl(url)), allowed);
    }

    // Later exports print on the page the first one made; a failed export
    // leaves its page behind, and the next one starts on a new page.
    void laterExportsReuseThePage()
    {
        PdfPrintEngine engine;
        const auto pages = [&engine] {
            return engine.findChildren<PdfWebPage *>(Qt::FindDirectChildrenOnly);
        };
        auto exportOnce = [&engine](int timeoutMs) {
            PDFExporter exporter([&engine, timeoutMs] {
                auto *renderer = static_cast<WebEnginePdfRenderer *>(engine.makeRenderer());
                renderer->setTimeout(timeoutMs);
                return renderer;
            });
            QSignalSpy spy(&exporter, &Exporter::finished);
            exporter.start(note(QStringLiteral("R"), QStringLiteral("again")), ExportOptions(),
                           Theme::light(), nullptr);
            if (!spy.wait(kExportTimeout))
                return false;
            return spy.takeFirst().at(0).value<ExportResult>().succeeded();
        };
        QVERIFY(exportOnce(kExportTimeout));
        QCOMPARE(pages().size(), 1);
        PdfWebPage *first = pages().first();
        QVERIFY(exportOnce(kExportTimeout));
        QCOMPARE(pages(), QList<PdfWebPage *>{first});
        QVERIFY(!exportOnce(0));
        QTRY_VERIFY(pages().isEmpty());
        QVERIFY(exportOnce(kExportTimeout));
        QCOMPARE(pages().size(), 1);
    }

    // An exporter that goes only after the next one has borrowed the kept
    // page gives back nothing: its loan ended when its print did, and the
    // next print goes on, on that page, to its PDF.
    void anExporterGoneLateLeavesThePageToTheNext()
    {
        PdfPrintEngine engine;
        auto first = std::make_unique<PDFExporter>([&engine] { return engine.makeRenderer(); });
        QSignalSpy firstDone(first.get(), &Exporter::finished);
        first->start(note(QStringLiteral("First"), QStringLiteral("first")), ExportOptions(),
                     Theme::light(), nullptr);
        QVERIFY(firstDone.wait(kExportTimeout));
        QVERIFY(firstDone.at(0).at(0).value<ExportResult>().succeeded());
        const QList<PdfWebPage *> pages =
            engine.findChildren<PdfWebPage *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(pages.size(), 1);
        const QPointer<PdfWebPage> page(pages.first());

        PDFExporter second([&engine] { return engine.makeRenderer(); });
        QSignalSpy secondDone(&second, &Exporter::finished);
        second.start(note(QStringLiteral("Second"), QStringLiteral("second")), ExportOptions(),
                     Theme::light(), nullptr);
        first.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page);
        QVERIFY(secondDone.wait(kExportTimeout));
        const ExportResult result = secondDone.at(0).at(0).value<ExportResult>();
        QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));
        QVERIFY(result.bytes().startsWith("%PDF-"));
        QCOMPARE(engine.findChildren<PdfWebPage *>(Qt::FindDirectChildrenOnly),
                 QList<PdfWebPage *>{page.data()});
    }

    // The page is loaded with its body left out of screen media only: the
    // style goes first in the head, whatever the head's case or attributes;
    // a page without a head is loaded as it is.
    void printOnlyLeavesTheBodyOutOfTheScreen_data()
    {
        const QString style =
            QStringLiteral("<style media=\"screen\">body { display: none !important; }</style>");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("page") << "<!DOCTYPE html>\n<html>\n<head>\n<style>p{}</style></head>"
                                 "<body><p>x</p></body></html>"
                              << "<!DOCTYPE html>\n<html>\n<head>" + style +
                "\n<style>p{}</style></head><body><p>x</p></body></html>";
        QTest::newRow("upper case, attributes")
            << "<HTML><HEAD lang=\"pl\"></HEAD><BODY>x</BODY></HTML>"
            << "<HTML><HEAD lang=\"pl\">" + style + "</HEAD><BODY>x</BODY></HTML>";
        QTest::newRow("only the first head")
            << "<html><head></head><body>&lt;head&gt; <head></body></html>"
            << "<html><head>" + style + "</head><body>&lt;head&gt; <head></body></html>";
        QTest::newRow("no head") << "<p>x</p><header>h</header>"
                                 << "<p>x</p><header>h</header>";
        // Fetched only once styled for display: left out of the screen, it
        // would miss the print.
        QTest::newRow("a font of its own")
            << "<html><head></head><body><style>@FONT-FACE { font-family: A; src: local(B); }"
               "</style>x</body></html>"
            << "<html><head></head><body><style>@FONT-FACE { font-family: A; src: local(B); }"
               "</style>x</body></html>";
        QTest::newRow("a background picture")
            << "<html><head></head><body><p style=\"background: URL(data:image/png;base64,x)\">"
               "x</p></body></html>"
            << "<html><head></head><body><p style=\"background: URL(data:image/png;base64,x)\">"
               "x</p></body></html>";
        QTest::newRow("empty") << QString() << QString();
    }

    void printOnlyLeavesTheBodyOutOfTheScreen()
    {
        QFETCH(QString, html);
        QFETCH(QString, loaded);
        QCOMPARE(WebEnginePdfRenderer::printOnly(html), loaded);
    }

    // What the exporter prints looks exactly like the page as it is built,
    // printed by the engine with nothing left out of the screen: every page
    // the same to the pixel, in light and dark themes and with the print
    // sheet, with a table, code, a task list, a quotation and images; and a
    // note with a font of its own, whose text is printed in it.
    void printedPagesLookLikeThePageAsBuilt_data()
    {
        QTest::addColumn<bool>("applyTheme");
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<bool>("ownFont");
        QTest::newRow("light theme") << true << Theme::light() << false;
        QTest::newRow("dark theme") << true << Theme::dark() << false;
        QTest::newRow("print sheet") << false << Theme::dark() << false;
        QTest::newRow("a font of its own") << true << Theme::light() << true;
    }

    void printedPagesLookLikeThePageAsBuilt()
    {
        QFETCH(bool, applyTheme);
        QFETCH(Theme, theme);
        QFETCH(bool, ownFont);
        QImage picture(240, 160, QImage::Format_RGB32);
        picture.fill(QColor(QStringLiteral("#3a7")));
        const QString imagePath = m_dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(imagePath, "PNG"));
        QString content;
        if (ownFont) {
            QFile fontFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
            QVERIFY(fontFile.open(QIODevice::ReadOnly));
            content += QStringLiteral("<style>@font-face { font-family: \"Own\"; src: url(data:"
                                      "font/ttf;base64,%1); } .own { font-family: \"Own\"; }"
                                      "</style>\n\n<p class=\"own\">In a font of its own</p>\n\n")
                           .arg(QString::fromLatin1(fontFile.readAll().toBase64()));
        }
        for (int section = 1; section <= 12; ++section)
            content +=
                QStringLiteral("# Section %1: Zażółć\n\nProse with *emphasis*, **strong** and "
                               "`code`, [a link](https://example.org/%1).\n\n![Figure](%2)\n\n"
                               "- [x] done\n- [ ] open\n  - nested\n\n| A | B |\n|---|--:|\n| "
                               "one | %1 |\n\n```cpp\nint main() { return %1; }\n```\n\n> A "
                               "quotation.\n\n---\n\n")
                    .arg(section)
                    .arg(imagePath);
        const Note printed = note(QStringLiteral("Same"), content);
        ExportOptions options;
        options.applyTheme = applyTheme;

        PdfPrintEngine engine;
        PDFExporter exporter([&engine] { return engine.makeRenderer(); });
        QSignalSpy spy(&exporter, &Exporter::finished);
        exporter.start(printed, options, theme, nullptr);
        QVERIFY(spy.wait(kExportTimeout));
        const ExportResult result = spy.takeFirst().at(0).value<ExportResult>();
        QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));

        // The page as built, loaded and printed by the engine on its own.
        const QString html = PDFExporter::page(printed, options, theme, nullptr);
        QVERIFY(!html.contains(QStringLiteral("display: none")));
        // Left out of the screen, but for the note with a font of its own.
        QCOMPARE(WebEnginePdfRenderer::printOnly(html) == html, ownFont);
        QWebEnginePage page(engine.profile());
        PageSchemeHandler *handler = PageSchemeHandler::forProfile(engine.profile());
        const QUrl url = handler->publish(html, WebEnginePdfRenderer::contentSecurityPolicy());
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(url);
        QVERIFY(loaded.wait(kExportTimeout));
        QVERIFY(loaded.at(0).at(0).toBool());
        handler->withdraw(url);
        const qreal margin = PDFExporter::sheetMargin(PDFExporter::paper(options, theme));
        QByteArray reference;
        bool printedAlone = false;
        page.printToPdf(
            [&](const QByteArray &bytes) {
                reference = bytes;
                printedAlone = true;
            },
            QPageLayout(QPageSize(PageSizeValues::sizeInPoints(options.pageSize), QPageSize::Point),
                        QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin),
                        QPageLayout::Point));
        QTRY_VERIFY_WITH_TIMEOUT(printedAlone, kExportTimeout);
        QVERIFY(reference.startsWith("%PDF-"));

        const QStringList ours = rasterise(result.bytes(), QStringLiteral("ours"));
        const QStringList theirs = rasterise(reference, QStringLiteral("alone"));
        QVERIFY2(ours.size() >= 3, qPrintable(QString::number(ours.size())));
        QCOMPARE(ours.size(), theirs.size());
        for (int index = 0; index < ours.size(); ++index) {
            QVERIFY2(QImage(ours.at(index)) == QImage(theirs.at(index)),
                     qPrintable(QStringLiteral("page %1 differs").arg(index + 1)));
        }
        const QString text = runTool(QStringLiteral("pdftotext"),
                                     {writeTemporary(result.bytes()), QStringLiteral("-")});
        QCOMPARE(text.contains(QStringLiteral("In a font of its own")), ownFont);
        QVERIFY(text.contains(QStringLiteral("Section 12: Zażółć")));
        if (ownFont) {
            const QString fonts =
                runTool(QStringLiteral("pdffonts"), {writeTemporary(result.bytes())});
            QVERIFY2(fonts.contains(QStringLiteral("DejaVuSerif")), qPrintable(fonts));
        }
    }

    // Far beyond the 2 MB that loading a page from a string allows.
    void largeNoteWithImages()
    {
        QImage noise(1100, 1100, QImage::Format_RGB32);
        QRandomGenerator random(42);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        const QString imagePath = m_dir.filePath(QStringLiteral("noise.png"));
        QVERIFY(noise.save(imagePath, "PNG"));
        QString content = QStringLiteral("# Big note\n\n![one](%1)\n\n").arg(imagePath);
        for (int i = 0; i < 200; ++i)
            content += QStringLiteral("Paragraph %1 with some words in it.\n\n").arg(i);
        content += QStringLiteral("![two](%1){width=50%}\n\nThe end.\n").arg(imagePath);
        const Note big = note(QStringLiteral("Big"), content);
        QVERIFY(PDFExporter::page(big, ExportOptions(), Theme::light(), nullptr).toUtf8().size() >
                5 * 1024 * 1024);

        const QString path = exportToFile(big, ExportOptions());
        QVERIFY(!path.isEmpty());
        const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Paragraph 199")));
        QVERIFY(text.contains(QStringLiteral("The end.")));
        const QString images =
            runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        QVERIFY2(images.split(u'\n', Qt::SkipEmptyParts).size() >= 4, qPrintable(images));
    }

    // A render that outlasts its time limit ends in an error: a limit of
    // nothing is over before the page can have loaded.
    void renderBeyondTheTimeLimitIsAnError()
    {
        PdfPrintEngine engine;
        auto *renderer = static_cast<WebEnginePdfRenderer *>(engine.makeRenderer());
        renderer->setTimeout(0);
        const ExportResult result =
            exportWith(renderer, note(QStringLiteral("S"), QStringLiteral("x")));
        QVERIFY(!result.succeeded());
        QCOMPARE(result.errorMessage(), QStringLiteral("The PDF was not made within 0 seconds"));
    }

    // The note is long enough to be still rendering after the short wait,
    // however fast the machine; its page is dropped, and the next export
    // prints on a new one, with the same engine or, when the first engine
    // was given up with the exporter, with another.
    void deletingTheExporterWhileItRendersIsSafe_data()
    {
        QTest::addColumn<bool>("sharedEngine");
        QTest::addColumn<bool>("printing");
        QTest::newRow("loading, engine given up with the exporter") << false << false;
        QTest::newRow("loading, session's engine") << true << false;
        QTest::newRow("printing, engine given up with the exporter") << false << true;
        QTest::newRow("printing, session's engine") << true << true;
    }

    void deletingTheExporterWhileItRendersIsSafe()
    {
        QFETCH(bool, sharedEngine);
        QFETCH(bool, printing);
        auto *engine = new PdfPrintEngine;
        QPointer<PdfPrintEngine> engineAlive(engine);
        auto *exporter = new PDFExporter([engine] { return engine->makeRenderer(); });
        QSignalSpy spy(exporter, &Exporter::finished);
        exporter->start(
            note(QStringLiteral("D"), QStringLiteral("Long enough.\n\n").repeated(4000)),
            ExportOptions(), Theme::light(), nullptr);
        // The export's page loads now; once it has loaded, its print has
        // begun, and a note this long takes a while to print.
        auto *page = engine->findChild<PdfWebPage *>();
        QVERIFY(page);
        if (printing) {
            QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
            QVERIFY(loaded.wait(kExportTimeout));
            QVERIFY(page->isPrinting());
        }
        QCOMPARE(spy.count(), 0);
        delete exporter;
        PdfPrintEngine other;
        if (!sharedEngine) {
            engine->deleteWhenIdle();
            QTRY_VERIFY_WITH_TIMEOUT(!engineAlive, kExportTimeout);
        }
        // Another export still works afterwards.
        PdfPrintEngine &next = sharedEngine ? *engine : other;
        PDFExporter after([&next] { return next.makeRenderer(); });
        QSignalSpy afterSpy(&after, &Exporter::finished);
        after.start(note(QStringLiteral("After"), QStringLiteral("after")), ExportOptions(),
                    Theme::light(), nullptr);
        QVERIFY(afterSpy.wait(kExportTimeout));
        QVERIFY(afterSpy.at(0).at(0).value<ExportResult>().bytes().startsWith("%PDF-"));
        QCOMPARE(spy.count(), 0);
        if (engineAlive) {
            engine->deleteWhenIdle();
            QTRY_VERIFY_WITH_TIMEOUT(!engineAlive, kExportTimeout);
        }
    }

    // A page whose renderer is given up while the page prints, and the
    // engine given up with it, stay until the print answers: the web engine
    // stops the whole program when a page goes as its print starts.
    void aPageGivenUpWhileItPrintsGoesWhenThePrintEnds()
    {
        auto *engine = new PdfPrintEngine;
        QPointer<PdfPrintEngine> engineAlive(engine);
        QPointer<PdfRenderer> renderer(engine->makeRenderer());
        const QList<PdfWebPage *> pages =
            engine->findChildren<PdfWebPage *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(pages.size(), 1);
        QPointer<PdfWebPage> page(pages.first());
        // The renderer starts printing as soon as the page has loaded.
        QSignalSpy loaded(page.data(), &QWebEnginePage::loadFinished);
        QSignalSpy printed(page.data(), &PdfWebPage::printEnded);
        renderer->render(QStringLiteral("<html><head></head><body><p>Printed</p></body></html>"),
                         QSizeF(595, 842), 0);
        QVERIFY(loaded.wait(kExportTimeout));
        QVERIFY(page->isPrinting());
        delete renderer.data();
        engine->deleteWhenIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page);
        QVERIFY(engineAlive);
        QTRY_VERIFY_WITH_TIMEOUT(!engineAlive, kExportTimeout);
        QVERIFY(!page);
        QCOMPARE(printed.count(), 1);
    }

private:
    ExportResult exportWith(PdfRenderer *renderer, const Note &n,
                            const ExportOptions &options = ExportOptions(),
                            const Theme &theme = Theme::light())
    {
        PDFExporter exporter([renderer] { return renderer; });
        QSignalSpy spy(&exporter, &Exporter::finished);
        exporter.start(n, options, theme, nullptr);
        if (!spy.wait(kExportTimeout))
            return ExportResult::failure(QStringLiteral("no result"));
        return spy.takeFirst().at(0).value<ExportResult>();
    }

    QString exportToFile(const Note &n, const ExportOptions &options,
                         const Theme &theme = Theme::light())
    {
        PdfPrintEngine engine;
        const ExportResult result = exportWith(engine.makeRenderer(), n, options, theme);
        if (!result.succeeded()) {
            qWarning("export failed: %s", qPrintable(result.errorMessage()));
            return QString();
        }
        if (!result.bytes().startsWith("%PDF-"))
            return QString();
        const QString path = m_dir.filePath(QStringLiteral("out-%1.pdf").arg(++m_count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(result.bytes()) != result.bytes().size())
            return QString();
        return path;
    }

    QString writeTemporary(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("pdf-%1.pdf").arg(++m_count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // The PDF's pages as PNG files, in order.
    QStringList rasterise(const QByteArray &pdf, const QString &name)
    {
        const QString path = writeTemporary(pdf);
        const QString prefix = m_dir.filePath(QStringLiteral("%1-%2").arg(name).arg(m_count));
        QProcess raster;
        raster.start(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), path, prefix});
        if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
            return {};
        QStringList pages;
        const QStringList files =
            QDir(m_dir.path())
                .entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files,
                           QDir::Name);
        for (const QString &file : files)
            pages << m_dir.filePath(file);
        return pages;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PdfExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pdfexport.moc"
