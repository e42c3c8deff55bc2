#include "Export/PDFExporter.h"

#include "Export/ExportText.h"
#include "Export/PDFPage.h"
#include "Rendering/ThemeManager.h"

PDFExporter::PDFExporter(RendererFactory makeRenderer, QObject *parent)
    : Exporter(ExportFormat::pdf, parent)
    , m_makeRenderer(std::move(makeRenderer))
{
}

QString PDFExporter::page(const Note &note, const ExportOptions &options, const Theme &theme,
                          SqliteConnection *context)
{
    const QString css =
        options.applyTheme ? ThemeManager::css(theme) : PDFPage::defaultPrintStyleSheet();
    return PDFPage::build(note.title, options.pageSize, css,
                          ExportText::embeddedImagesBody(note.content, context));
}

void PDFExporter::run(const Note &note, const ExportOptions &options, const Theme &theme,
                      SqliteConnection *context)
{
    PdfRenderer *renderer = m_makeRenderer ? m_makeRenderer() : nullptr;
    if (!renderer) {
        finish(ExportResult::failure(QStringLiteral("No PDF renderer is available")));
        return;
    }
    // The renderer is the exporter's child: deleting the exporter cancels it.
    renderer->setParent(this);
    connect(renderer, &PdfRenderer::finished, this,
            [this](const ExportResult &result) { finish(result); });
    renderer->render(page(note, options, theme, context),
                     PageSizeValues::sizeInPoints(options.pageSize));
}
