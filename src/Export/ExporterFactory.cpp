/*
 * Maps each export format to a new exporter with the given parent; only the PDF exporter receives
 * the renderer factory.
 */
#include "Export/ExporterFactory.h"

#include "Export/EPUBExporter.h"
#include "Export/HTMLExporter.h"
#include "Export/TXTExporter.h"

Exporter *makeExporter(ExportFormat format, const PDFExporter::RendererFactory &makePdfRenderer,
                       QObject *parent)
{
    switch (format) {
    case ExportFormat::pdf:
        return new PDFExporter(makePdfRenderer, parent);
    case ExportFormat::html:
        return new HTMLExporter(parent);
    case ExportFormat::epub:
        return new EPUBExporter(parent);
    case ExportFormat::txt:
        // Text, and any value outside the four cases, reaches the plain-text exporter below.
        break;
    }
    return new TXTExporter(parent);
}
