/*
 * Exports a note as a PDF. run first counts the note's text in UTF-8 bytes and refuses anything
 * over maximumContentBytes. It then builds the printable HTML page, using the theme's CSS or the
 * default print sheet with images embedded, and hands it to a renderer made by the factory. The
 * renderer's finished signal becomes the export's result. paper() picks white or coloured paper,
 * and both the page's padding and the sheet margin follow from that choice, so page and run call
 * it with the same options and theme to stay in agreement.
 */
#include "Export/PDFExporter.h"

#include "Base/AppLanguage.h"
#include "Export/ExportError.h"
#include "Export/ExportText.h"
#include "Export/PDFPage.h"
#include "Rendering/ThemeManager.h"

namespace {

// Counted without building the bytes: a huge note is refused cheaply.
qsizetype utf8Size(const QString &text)
{
    // Counted per UTF-16 unit: below 0x80 one byte, below 0x800 two, otherwise three. For "aé€"
    // that is 1 + 2 + 3 = 6.
    qsizetype size = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair is four bytes, two per half.
        size += unit < 0x80 ? 1 : unit < 0x800 || QChar::isSurrogate(unit) ? 2 : 3;
    }
    return size;
}

} // namespace

PDFExporter::PDFExporter(RendererFactory makeRenderer, QObject *parent)
    : Exporter(parent)
    , m_makeRenderer(std::move(makeRenderer))
{
}

QString PDFExporter::page(const Note &note, const ExportOptions &options, const Theme &theme,
                          SqliteConnection *context)
{
    // Without the theme the print sheet's own colours are used, and paper() then also gives white
    // paper.
    const QString css =
        options.applyTheme ? ThemeManager::css(theme) : PDFPage::defaultPrintStyleSheet();
    return PDFPage::build(note.title, options.pageSize, css,
                          ExportText::embeddedImagesBody(note.content, context),
                          paper(options, theme));
}

PDFPage::Paper PDFExporter::paper(const ExportOptions &options, const Theme &theme)
{
    // Without the theme the page has no coloured background to carry, so it is printed inside the
    // sheet's margins.
    if (!options.applyTheme)
        return PDFPage::Paper::white;
    // Trimmed and lower-cased, so " #FFF " counts as white; only these four spellings do, and any
    // other, such as rgb(255, 255, 255), gives coloured paper.
    const QString background = theme.colors.background.trimmed().toLower();
    const bool white = background == QStringLiteral("#fff") ||
        background == QStringLiteral("#ffffff") || background == QStringLiteral("#ffffffff") ||
        background == QStringLiteral("white");
    return white ? PDFPage::Paper::white : PDFPage::Paper::coloured;
}

// 20 mm ÷ 25.4 mm per inch × 72 points per inch is about 56.7 points.
qreal PDFExporter::sheetMargin(PDFPage::Paper paper)
{
    // 2 cm in points.
    return paper == PDFPage::Paper::white ? 20.0 / 25.4 * 72.0 : 0.0;
}

QString PDFExporter::tooLargeMessage(qsizetype contentBytes)
{
    constexpr qsizetype megabyte = 1024 * 1024;
    // Rounded up, so a note just past the limit, such as 1,048,577 bytes, reads as 2 MB and never
    // as the 1 MB it was refused for.
    const QString size = QString::number((contentBytes + megabyte - 1) / megabyte);
    const QString limit = QString::number(maximumContentBytes / megabyte);
    return AppLanguage::pick(
        QStringLiteral("Ta notatka ma %1 MB tekstu, a PDF można zrobić z najwyżej %2 MB. "
                       "Wyeksportuj ją jako HTML lub EPUB.")
            .arg(size, limit),
        QStringLiteral("This note has %1 MB of text, and a PDF can be made of at most %2 MB. "
                       "Export it as HTML or EPUB instead.")
            .arg(size, limit));
}

void PDFExporter::run(const Note &note, const ExportOptions &options, const Theme &theme,
                      SqliteConnection *context)
{
    // Checked before any HTML is built; a note of exactly maximumContentBytes is still accepted,
    // since the test is strictly greater.
    const qsizetype contentBytes = utf8Size(note.content);
    if (contentBytes > maximumContentBytes) {
        finish(ExportResult::failure(tooLargeMessage(contentBytes)));
        return;
    }
    QString printed;
    // Only an ExportError becomes a failed result; any other exception leaves run.
    try {
        printed = page(note, options, theme, context);
    } catch (const ExportError &error) {
        finish(ExportResult::failure(error.message()));
        return;
    }
    // A missing factory and a factory that returns null both end in the same failure.
    PdfRenderer *renderer = m_makeRenderer ? m_makeRenderer() : nullptr;
    if (!renderer) {
        finish(ExportResult::failure(QStringLiteral("No PDF renderer is available")));
        return;
    }
    // The renderer is the exporter's child: deleting the exporter cancels it.
    renderer->setParent(this);
    // The renderer's result, success or failure, is passed on unchanged as the export's result.
    connect(renderer, &PdfRenderer::finished, this,
            [this](const ExportResult &result) { finish(result); });
    // The margin comes from the same paper() choice as the page: 56.7 points around white pages, 0
    // around coloured ones, whose body pads itself.
    renderer->render(printed, PageSizeValues::sizeInPoints(options.pageSize),
                     sheetMargin(paper(options, theme)));
}
