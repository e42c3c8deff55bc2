#pragma once

#include "Export/Exporter.h"
#include "Export/PdfRenderer.h"

#include <functional>
#include <memory>

// A note as a PDF: the rendered body with its images always embedded, the
// theme's CSS or the default print sheet, the paper size of the options,
// printed by a PdfRenderer.
class PDFExporter : public Exporter
{
    Q_OBJECT
public:
    using RendererFactory = std::function<PdfRenderer *()>;

    explicit PDFExporter(RendererFactory makeRenderer, QObject *parent = nullptr);

    // The page that is printed.
    static QString page(const Note &note, const ExportOptions &options, const Theme &theme,
                        SqliteConnection *context);

protected:
    void run(const Note &note, const ExportOptions &options, const Theme &theme,
             SqliteConnection *context) override;

private:
    RendererFactory m_makeRenderer;
};
