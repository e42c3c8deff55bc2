// qf-test-labels: gui webengine
#include "Export/PDFExporter.h"
#include "Export/Views/WebEnginePdfRenderer.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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

    // A dark theme's page background reaches the paper.
    void backgroundsPrint()
    {
        ExportOptions options;
        options.applyTheme = true;
        const QString path = exportToFile(note(QStringLiteral("Dark"), QStringLiteral("Short.\n")),
                                          options, Theme::dark());
        QVERIFY(!path.isEmpty());
        const QString prefix = m_dir.filePath(QStringLiteral("dark"));
        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), path, prefix});
        QVERIFY(raster.waitForFinished(60000));
        const QImage image(prefix + QStringLiteral(".png"));
        QVERIFY(!image.isNull());
        // Well below the one line of text, inside the margins.
        const QColor middle = image.pixelColor(image.width() / 2, image.height() * 2 / 3);
        QVERIFY2(middle.lightness() < 80, qPrintable(middle.name()));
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
        auto *renderer = new WebEnginePdfRenderer;
        renderer->setTimeout(0);
        const ExportResult result =
            exportWith(renderer, note(QStringLiteral("S"), QStringLiteral("x")));
        QVERIFY(!result.succeeded());
        QCOMPARE(result.errorMessage(), QStringLiteral("The PDF was not made within 0 seconds"));
    }

    void deletingTheExporterWhileItRendersIsSafe()
    {
        auto *exporter = new PDFExporter([] { return new WebEnginePdfRenderer; });
        QSignalSpy spy(exporter, &Exporter::finished);
        exporter->start(note(QStringLiteral("D"), QStringLiteral("x")), ExportOptions(),
                        Theme::light(), nullptr);
        QTest::qWait(100);
        delete exporter;
        // Another export still works afterwards.
        QVERIFY(
            !exportToFile(note(QStringLiteral("After"), QStringLiteral("after")), ExportOptions())
                 .isEmpty());
        QCOMPARE(spy.count(), 0);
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
        const ExportResult result = exportWith(new WebEnginePdfRenderer, n, options, theme);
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
