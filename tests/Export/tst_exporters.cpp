/*
 * Exercises the note exporters (HTML, PDF, EPUB and plain text) through the asynchronous
 * start/finished path a dialog uses, and through their static exportBytes helpers. initTestCase
 * writes a red PNG and a text file to a temporary directory and stores a blue PNG as an attachment
 * in a temporary store. The tests then build notes that point at these files and search the
 * produced bytes for each image's base64 form. PDF tests hand the exporter EchoRenderer, so the
 * HTML page that would be printed comes back as the result, with the requested paper size and
 * margin kept in static fields. Messages are compared in Polish unless a test switches to English,
 * and each switch is undone so later tests see Polish again.
 */
#include "Base/AppLanguage.h"
#include "Export/EPUBExporter.h"
#include "Export/ExportError.h"
#include "Export/ExportFormat.h"
#include "Export/ExportOptions.h"
#include "Export/HTMLExporter.h"
#include "Export/PDFExporter.h"
#include "Export/PageSize.h"
#include "Export/TXTExporter.h"
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/ThemeManager.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Support/PostedCalls.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Encodes a 4×4 image of one colour as PNG in memory; different colours give different bytes, so
// the base64 of each can be searched for in a page to tell which image was embedded.
QByteArray pngBytes(Qt::GlobalColor color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Base64 output is plain ASCII, so Latin-1 decoding keeps it unchanged for searching inside
// exported pages.
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

Note note(const QString &title, const QString &content)
{
    // Each call makes a fresh random id, so two notes built here never share one.
    Note n;
    n.id = QUuid::createUuid();
    n.title = title;
    n.content = content;
    return n;
}

// Runs an exporter as the dialog does and returns what it finished with.
ExportResult runExport(Exporter &exporter, const Note &n, const ExportOptions &options,
                       SqliteConnection *context = nullptr)
{
    // The spy is attached before start() so that an emission made during start() would be
    // recorded, which the check below relies on.
    QSignalSpy spy(&exporter, &Exporter::finished);
    exporter.start(n, options, Theme::dark(), context);
    // The result never arrives inside start().
    if (!spy.isEmpty())
        return ExportResult::failure(QStringLiteral("finished inside start()"));
    // Waits up to 10 seconds in the event loop; a timeout becomes a failed result, so the caller's
    // own checks report it.
    if (!spy.wait(10000))
        return ExportResult::failure(QStringLiteral("no result"));
    // The first argument of the first emission is the ExportResult.
    return spy.takeFirst().at(0).value<ExportResult>();
}

// A PDF renderer that hands the page back as the "PDF" so the page can be
// inspected through the exporter.
class EchoRenderer : public PdfRenderer
{
public:
    // Emits finished before returning, with the page as UTF-8 bytes, and keeps the size and margin
    // in static fields because the exporter creates the renderer through a factory and the test
    // holds no pointer to it.
    void render(const QString &html, const QSizeF &size, qreal margin) override
    {
        lastSize = size;
        lastMargin = margin;
        emit finished(ExportResult::success(html.toUtf8()));
    }
    static inline QSizeF lastSize;
    // -1 marks that no render has happened yet.
    static inline qreal lastMargin = -1;
};

} // namespace

class ExportersTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test; all files and the attachment made here are shared by the tests
    // below.
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QVERIFY(m_dir.isValid());
        m_image = pngBytes(Qt::red);
        m_imagePath = m_dir.filePath(QStringLiteral("photo.png"));
        QFile image(m_imagePath);
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(m_image);
        image.close();
        // Its name contains ".png" but its bytes are plain text, so it tests that a path alone
        // does not get a file embedded.
        m_secretPath = m_dir.filePath(QStringLiteral("secret.png.txt"));
        QFile secret(m_secretPath);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("top secret, not an image\n");
        secret.close();

        // An attachment needs an owning note row, so one is inserted first.
        const NoteEntity owner = m_store.insertNote(QStringLiteral("owner"));
        m_attachmentImage = pngBytes(Qt::blue);
        m_attachment = AttachmentRepository(m_store.db())
                           .insert(owner.id, QStringLiteral("blue.png"),
                                   QStringLiteral("image/png"), m_attachmentImage)
                           .id;
    }

    // Raw values are matched exactly, so "pdf", "Plain text" in another case, and the empty string
    // are all rejected.
    void formatsAndPageSizes()
    {
        using namespace ExportFormatValues;
        QCOMPARE(allCases(),
                 (QList<ExportFormat>{ExportFormat::pdf, ExportFormat::html, ExportFormat::epub,
                                      ExportFormat::txt}));
        QStringList raw, extensions;
        for (ExportFormat format : allCases()) {
            raw << rawValue(format);
            extensions << fileExtension(format);
            QCOMPARE(fromRawValue(rawValue(format)), format);
        }
        QCOMPARE(raw, (QStringList{"PDF", "HTML", "EPUB", "Plain Text"}));
        QCOMPARE(extensions, (QStringList{"pdf", "html", "epub", "txt"}));
        QCOMPARE(fromRawValue(QStringLiteral("pdf")), std::nullopt);
        QCOMPARE(fromRawValue(QStringLiteral("Plain text")), std::nullopt);
        QCOMPARE(fromRawValue(QString()), std::nullopt);

        QCOMPARE(PageSizeValues::allCases(),
                 (QList<PageSize>{PageSize::a4, PageSize::letter, PageSize::a5}));
        QCOMPARE(PageSizeValues::fromRawValue(QStringLiteral("Letter")), PageSize::letter);
        QCOMPARE(PageSizeValues::fromRawValue(QStringLiteral("a4")), std::nullopt);
        // Sizes are in points (1/72 inch): A4 is 210×297 mm, and 210 / 25.4 × 72 ≈ 595.3 and 297 /
        // 25.4 × 72 ≈ 841.9, rounded to 595×842. Letter is 8.5×11 in, so 612×792.
        QCOMPARE(PageSizeValues::sizeInPoints(PageSize::a4), QSizeF(595, 842));
        QCOMPARE(PageSizeValues::sizeInPoints(PageSize::letter), QSizeF(612, 792));
        QCOMPARE(PageSizeValues::sizeInPoints(PageSize::a5), QSizeF(420, 595));

        // A default-built ExportOptions gives PDF on A4 with header/footer, theme and embedded
        // images all on.
        const ExportOptions defaults;
        QCOMPARE(defaults.format, ExportFormat::pdf);
        QCOMPARE(defaults.pageSize, PageSize::a4);
        QVERIFY(defaults.includeHeaderFooter && defaults.applyTheme && defaults.embedImages);
    }

    void errorTexts()
    {
        // An empty detail still keeps the ": " separator at the end of the message.
        QCOMPARE(ExportError::epubCreationFailed(QString()).message(),
                 QStringLiteral("EPUB creation failed: "));
        QCOMPARE(ExportError::epubCreationFailed(QStringLiteral("x")).message(),
                 QStringLiteral("EPUB creation failed: x"));
        QCOMPARE(ExportError::encodingFailed().message(),
                 QStringLiteral("Failed to encode content"));
        QCOMPARE(ExportError::fileWriteFailed().message(), QStringLiteral("Failed to write file"));
    }

    // Covers all four combinations of applying the theme and embedding images.
    void htmlThemeAndImages_data()
    {
        QTest::addColumn<bool>("applyTheme");
        QTest::addColumn<bool>("embedImages");
        QTest::newRow("theme, embedded") << true << true;
        QTest::newRow("theme, references kept") << true << false;
        QTest::newRow("no theme, embedded") << false << true;
        QTest::newRow("no theme, references kept") << false << false;
    }

    void htmlThemeAndImages()
    {
        QFETCH(bool, applyTheme);
        QFETCH(bool, embedImages);
        const QString attachmentRef =
            QStringLiteral("attachment://") + m_attachment.toString(QUuid::WithoutBraces);
        const QString markdown =
            QStringLiteral("# Pictures\n\n![stored](%1)\n\n![local](%2){width=50%}\n")
                .arg(attachmentRef, m_imagePath);
        ExportOptions options;
        options.format = ExportFormat::html;
        options.applyTheme = applyTheme;
        options.embedImages = embedImages;
        HTMLExporter exporter;
        const ExportResult result =
            runExport(exporter, note(QStringLiteral("Pics"), markdown), options, &m_store.db());
        QVERIFY2(result.succeeded(), qPrintable(result.errorMessage()));
        const QString page = QString::fromUtf8(result.bytes());

        // The first style element holds the theme's CSS or nothing; the page's
        // own layout style follows either way.
        const QString themeStyle = QStringLiteral("    <style>") +
            ThemeManager::css(Theme::dark()) + QStringLiteral("</style>");
        // With the theme applied, the theme's CSS fills the first style element; without it that
        // element is empty and directly followed by the layout style.
        QCOMPARE(page.contains(themeStyle), applyTheme);
        QCOMPARE(page.contains(QStringLiteral("    <style></style>\n    <style>\n")), !applyTheme);

        // With embedding on, both images appear as base64 and neither original reference remains;
        // with it off, both references stay as written.
        QCOMPARE(page.contains(base64(m_attachmentImage)), embedImages);
        QCOMPARE(page.contains(base64(m_image)), embedImages);
        QCOMPARE(page.contains(attachmentRef), !embedImages);
        QCOMPARE(page.contains(QStringLiteral("src=\"") + m_imagePath + u'"'), !embedImages);
        // The width attribute becomes an inline width:50% style only when images are embedded;
        // otherwise its text stays literally in the page.
        QCOMPARE(page.contains(QStringLiteral("{width=50%}")), !embedImages);
        QCOMPARE(page.contains(QStringLiteral("width:50%")), embedImages);
        QVERIFY(page.contains(QStringLiteral("<title>Pics</title>")));
    }

    void htmlTitleIsEscapedAndNeverDerived()
    {
        // An empty title stays empty rather than being taken from the note's first heading.
        const QByteArray empty =
            HTMLExporter::exportBytes(note(QString(), QStringLiteral("# Heading\n")),
                                      ExportOptions(), Theme::light(), nullptr);
        QVERIFY(empty.contains("<title></title>"));
        const QByteArray escaped =
            HTMLExporter::exportBytes(note(QStringLiteral("A & <b> \"q\""), QString()),
                                      ExportOptions(), Theme::light(), nullptr);
        // &, <, > and " in the title are each replaced with their HTML entities.
        QVERIFY(escaped.contains("<title>A &amp; &lt;b&gt; &quot;q&quot;</title>"));
    }

    // Empty content gives zero bytes from the plain-text exporter, and the asynchronous run still
    // counts as success.
    void emptyContent()
    {
        const Note blank = note(QStringLiteral("Blank"), QString());
        QCOMPARE(TXTExporter::exportBytes(blank), QByteArray());
        TXTExporter exporter;
        const ExportResult result = runExport(exporter, blank, ExportOptions());
        QVERIFY(result.succeeded());
        QCOMPARE(result.bytes().size(), 0);

        const QByteArray page =
            HTMLExporter::exportBytes(blank, ExportOptions(), Theme::light(), nullptr);
        // The HTML page's body then holds only an indented blank line before its script.
        QVERIFY(page.contains("<body>\n    \n    <script>"));
    }

    // Plain text keeps directive source lines as written but drops inline markup (**bold** becomes
    // bold) and leaves the title out; HTML renders the directive, so its source text is gone.
    void plainTextReadsNoDirectivesAndNoTitle()
    {
        const Note n = note(QStringLiteral("Secret title"),
                            QStringLiteral("Before\n\n@note(kind: tip) {\nInside **bold**\n}\n"));
        const QString text = QString::fromUtf8(TXTExporter::exportBytes(n));
        QVERIFY2(text.contains(QStringLiteral("@note(kind: tip) {")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Inside bold")));
        QVERIFY(!text.contains(QStringLiteral("Secret title")));
        const QString page = QString::fromUtf8(
            HTMLExporter::exportBytes(n, ExportOptions(), Theme::light(), nullptr));
        QVERIFY(!page.contains(QStringLiteral("@note")));
        QVERIFY(page.contains(QStringLiteral("<strong>bold</strong>")));
    }

    void plainTextIgnoresOptionsAndTheme()
    {
        const Note n = note(QStringLiteral("T"), QStringLiteral("# Title\n\n- a\n- [x] b\n"));
        ExportOptions other;
        other.applyTheme = false;
        other.embedImages = false;
        other.pageSize = PageSize::a5;
        // The second exporter is started directly with different options, the sepia theme and a
        // database, and must still give the same bytes as a default run and as exportBytes.
        TXTExporter first, second;
        const ExportResult a = runExport(first, n, ExportOptions());
        QSignalSpy spy(&second, &Exporter::finished);
        second.start(n, other, Theme::sepia(), &m_store.db());
        QVERIFY(spy.wait(10000));
        QVERIFY(a.succeeded());
        QCOMPARE(spy.at(0).at(0).value<ExportResult>().bytes(), a.bytes());
        QCOMPARE(a.bytes(), TXTExporter::exportBytes(n));
    }

    // A note may hold the path of any file; only images are embedded, so an
    // export never carries a private text file along.
    void nonImageLocalFilesAreNeverEmbedded()
    {
        // The file's own bytes give the base64 text that would appear if it were embedded.
        QFile secretFile(m_secretPath);
        QVERIFY(secretFile.open(QIODevice::ReadOnly));
        const QString secret = base64(secretFile.readAll());
        // The path is used both as a Markdown image and in a raw img tag, so both routes are
        // checked.
        const Note n = note(QStringLiteral("Leak"),
                            QStringLiteral("![a](%1)\n\n<img src=\"%1\">\n").arg(m_secretPath));

        const QString page = QString::fromUtf8(
            HTMLExporter::exportBytes(n, ExportOptions(), Theme::light(), nullptr));
        QVERIFY(!page.contains(secret));
        // The reference is left as a src attribute instead.
        QVERIFY(page.contains(QStringLiteral("src=\"") + m_secretPath));

        // The PDF path embeds images even when embedding is off, so it is checked as well.
        PDFExporter pdf([] { return new EchoRenderer; });
        const ExportResult printed = runExport(pdf, n, ExportOptions());
        QVERIFY(printed.succeeded());
        QVERIFY(!QString::fromUtf8(printed.bytes()).contains(secret));
    }

    // The Markdown parser already reads a lone surrogate in the content as a
    // replacement character; the title reaches the page unparsed.
    void textThatCannotBeEncodedFails()
    {
        // U+D800 is a lone high surrogate with no UTF-8 form; the title is not run through the
        // Markdown parser, so it reaches the encoder as it is.
        const Note broken =
            note(QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" half"), QString());
        HTMLExporter html;
        QCOMPARE(runExport(html, broken, ExportOptions()).errorMessage(),
                 QStringLiteral("Failed to encode content"));
    }

    void pdfExporterAlwaysEmbedsAndUsesThePageSize()
    {
        const QString markdown = QStringLiteral("![local](%1){width=10px}\n").arg(m_imagePath);
        ExportOptions options;
        options.pageSize = PageSize::letter;
        // Embedding and header/footer are turned off, yet the page below still embeds the image
        // and carries an @top-center rule.
        options.embedImages = false;
        options.includeHeaderFooter = false;
        PDFExporter exporter([] { return new EchoRenderer; });
        const ExportResult result =
            runExport(exporter, note(QStringLiteral("P"), markdown), options);
        QVERIFY(result.succeeded());
        const QString page = QString::fromUtf8(result.bytes());
        QVERIFY(page.contains(base64(m_image)));
        QVERIFY(page.contains(QStringLiteral("size: Letter;")));
        QVERIFY(page.contains(QStringLiteral("@top-center")));
        // Letter in points, as checked in formatsAndPageSizes.
        QCOMPARE(EchoRenderer::lastSize, QSizeF(612, 792));
    }

    // A theme's coloured background has to reach the sheet's edges, which
    // the engine prints only inside the sheet's margins: such a page goes on
    // a sheet without margins and keeps its own 2 cm. White paper keeps the
    // sheet's margins, which the engine repeats on every page.
    void pdfPaperFollowsTheBackground_data()
    {
        QTest::addColumn<bool>("applyTheme");
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("dark theme") << true << Theme::dark() << true;
        QTest::newRow("sepia theme") << true << Theme::sepia() << true;
        QTest::newRow("light theme") << true << Theme::light() << false;
        QTest::newRow("dark theme not applied") << false << Theme::dark() << false;
    }

    void pdfPaperFollowsTheBackground()
    {
        QFETCH(bool, applyTheme);
        QFETCH(Theme, theme);
        QFETCH(bool, coloured);
        ExportOptions options;
        options.applyTheme = applyTheme;
        PDFExporter exporter([] { return new EchoRenderer; });
        QSignalSpy spy(&exporter, &Exporter::finished);
        exporter.start(note(QStringLiteral("P"), QStringLiteral("text")), options, theme, nullptr);
        QVERIFY(spy.wait(10000));
        const QString page = QString::fromUtf8(spy.at(0).at(0).value<ExportResult>().bytes());
        // Coloured pages get a sheet margin of 0 and their own 2 cm body padding; others get 20 mm
        // as points, 20 / 25.4 × 72 ≈ 56.69.
        QCOMPARE(EchoRenderer::lastMargin, coloured ? 0.0 : 20.0 / 25.4 * 72.0);
        QCOMPARE(page.contains(QStringLiteral("body { padding: 2cm; }")), coloured);
        QCOMPARE(page.contains(QStringLiteral("<div class=\"qf-paper\"></div>")), coloured);
        QVERIFY(page.contains(QStringLiteral("body { margin: 0; padding: 0; }")));
    }

    // A note beyond what the web engine can print is refused at once with
    // a message in the interface language, before any page is made; one at
    // the limit (counted in UTF-8 bytes) is printed.
    void pdfOfAnOversizedNoteIsRefusedUpFront()
    {
        // Counts factory calls, which shows whether a renderer was ever created for an export.
        int renders = 0;
        PDFExporter::RendererFactory counting = [&renders] {
            ++renders;
            return new EchoRenderer;
        };
        // Two bytes per letter: the limit counts bytes, not characters.
        const QString atLimit(PDFExporter::maximumContentBytes / 2, u'ż');
        PDFExporter fits(counting);
        QVERIFY(runExport(fits, note(QStringLiteral("F"), atLimit), ExportOptions()).succeeded());
        QCOMPARE(renders, 1);

        const QString tooLarge = atLimit + u'x';
        PDFExporter refused(counting);
        ExportResult result =
            runExport(refused, note(QStringLiteral("B"), tooLarge), ExportOptions());
        QVERIFY(!result.succeeded());
        // Still 1: the oversized note is refused before the factory is called.
        QCOMPARE(renders, 1);
        // One byte past a limit shown as 1 MB is reported as 2 MB of text.
        QCOMPARE(result.errorMessage(),
                 QStringLiteral("Ta notatka ma 2 MB tekstu, a PDF można zrobić z najwyżej 1 MB. "
                                "Wyeksportuj ją jako HTML lub EPUB."));
        // English is set only for this run and Polish restored right after, since later expected
        // texts are in Polish.
        AppLanguage::setCurrent(AppLanguage::English);
        PDFExporter english(counting);
        result = runExport(english, note(QStringLiteral("B"), tooLarge), ExportOptions());
        AppLanguage::setCurrent(AppLanguage::Polish);
        QCOMPARE(result.errorMessage(),
                 QStringLiteral("This note has 2 MB of text, and a PDF can be made of at most 1 "
                                "MB. Export it as HTML or EPUB instead."));
    }

    // A note that shows one picture many times: every tag carries the
    // picture, until the page would pass what can safely be built and
    // opened. Then the export fails with a message in the interface
    // language, and there are no bytes to write.
    void aPagePastTheLimitIsRefused_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<bool>("pastTheLimit");
        for (const ExportFormat format : {ExportFormat::html, ExportFormat::pdf, ExportFormat::epub}) {
            const QByteArray name = ExportFormatValues::rawValue(format).toUtf8();
            QTest::newRow(name + ": a small picture shown 400 times") << format << false;
            QTest::newRow(name + ": a 2 MB picture shown past the limit") << format << true;
        }
    }

    void aPagePastTheLimitIsRefused()
    {
        QFETCH(ExportFormat, format);
        QFETCH(bool, pastTheLimit);
        // The small picture repeated 400 times must stay under the page limit.
        QString picture = m_imagePath;
        int references = 400;
        if (pastTheLimit) {
            picture = m_dir.filePath(QStringLiteral("large.png"));
            QFile large(picture);
            QVERIFY(large.open(QIODevice::WriteOnly));
            // A 2 MiB file of zero bytes is enough to make each embedded copy large.
            QVERIFY(large.resize(2 * 1024 * 1024));
            large.close();
            // The data URI length of a 2 MiB payload gives the page length each reference adds.
            const qsizetype uriLength =
                HtmlImagePasses::dataUri(QStringLiteral("image/png"), QByteArray(2 * 1024 * 1024, 0))
                    .size();
            // Floor division plus two makes references × uriLength exceed maxPageLength by more
            // than one URI, whatever the rest of the page adds.
            references = int(HtmlImagePasses::maxPageLength / uriLength) + 2;
        }
        const Note n = note(QStringLiteral("Gallery"),
                            QStringLiteral("![x](%1)\n\n").arg(picture).repeated(references));
        ExportOptions options;
        options.format = format;
        // Every exporter is driven through the same Exporter interface; PDF gets EchoRenderer so
        // no real printing happens.
        std::unique_ptr<Exporter> exporter;
        if (format == ExportFormat::html)
            exporter = std::make_unique<HTMLExporter>();
        else if (format == ExportFormat::epub)
            exporter = std::make_unique<EPUBExporter>();
        else
            exporter = std::make_unique<PDFExporter>([] { return new EchoRenderer; });
        const ExportResult result = runExport(*exporter, n, options);
        if (!pastTheLimit) {
            QVERIFY(result.succeeded());
            // EPUB bytes are a ZIP container whose entries may be compressed, so the base64 text
            // is only counted for HTML and PDF.
            if (format != ExportFormat::epub) {
                // Each reference embeds its own copy, so the count equals the number of
                // references.
                QCOMPARE(QString::fromUtf8(result.bytes()).count(base64(m_image)), references);
            }
            return;
        }
        QVERIFY(!result.succeeded());
        // A refused page also carries no bytes, so nothing is written.
        QVERIFY(result.bytes().isEmpty());
        QCOMPARE(result.errorMessage(),
                 QStringLiteral("Z osadzonymi obrazami eksport miałby ponad 128 MB, więcej, niż da "
                                "się bezpiecznie zbudować i otworzyć. Każde odwołanie do obrazu "
                                "osadza go od nowa: pokaż mniej lub mniejsze obrazy."));
        AppLanguage::setCurrent(AppLanguage::English);
        // The English text is built directly from the error rather than by a second large export.
        const QString english = ExportError::pageTooLarge(HtmlImagePasses::maxPageLength).message();
        AppLanguage::setCurrent(AppLanguage::Polish);
        QCOMPARE(english,
                 QStringLiteral("With its images embedded, the export would pass 128 MB, more than "
                                "can safely be built and opened. Every reference to an image "
                                "embeds it again: show fewer or smaller images."));
    }

    void anExporterServesOneExportAndDeletingItCancels()
    {
        // Allocated on the heap so it can be deleted while its result is still pending.
        auto *exporter = new TXTExporter;
        QSignalSpy spy(exporter, &Exporter::finished);
        exporter->start(note(QStringLiteral("x"), QStringLiteral("y")), ExportOptions(),
                        Theme::light(), nullptr);
        // Deleting it after start() but before the posted work runs must cancel the export.
        delete exporter;
        // Drains the calls already queued, including any the deleted exporter left, before
        // checking that nothing was emitted.
        QVERIFY(PostedCalls::runThoseAlreadyPosted());
        QCOMPARE(spy.count(), 0);

        TXTExporter twice;
        QSignalSpy twiceSpy(&twice, &Exporter::finished);
        twice.start(note(QStringLiteral("x"), QStringLiteral("y")), ExportOptions(), Theme::light(),
                    nullptr);
        // A second start() on the same exporter is ignored: exactly one result arrives, holding
        // the first note's "y".
        twice.start(note(QStringLiteral("x"), QStringLiteral("z")), ExportOptions(), Theme::light(),
                    nullptr);
        QVERIFY(twiceSpy.wait(10000));
        QVERIFY(PostedCalls::runThoseAlreadyPosted());
        QCOMPARE(twiceSpy.count(), 1);
        QCOMPARE(twiceSpy.at(0).at(0).value<ExportResult>().bytes(), QByteArray("y"));
    }

private:
    // Holds photo.png, secret.png.txt and, in one test, large.png for the whole run.
    QTemporaryDir m_dir;
    // Temporary database holding the owner note and the blue attachment.
    TemporaryStore m_store;
    QByteArray m_image;
    QString m_imagePath;
    QString m_secretPath;
    QByteArray m_attachmentImage;
    QUuid m_attachment;
};

// Runs the tests with a QCoreApplication, whose event loop the signal spies' waits need.
QTEST_GUILESS_MAIN(ExportersTest)

#include "tst_exporters.moc"
