#pragma once

#include "Export/ExportFormat.h"
#include "Export/PDFExporter.h"

class Exporter;
class QObject;

// A new exporter for the format: PDF, HTML, EPUB or plain text. The PDF
// exporter prints through the renderers the factory makes.
Exporter *makeExporter(ExportFormat format, const PDFExporter::RendererFactory &makePdfRenderer,
                       QObject *parent = nullptr);
