#pragma once

#include "Export/ExportFormat.h"
#include "Export/PageSize.h"

// What the user chose in the export dialog, handed to an exporter by value.
// The defaults are the dialog's starting values.
struct ExportOptions
{
    ExportFormat format = ExportFormat::pdf;
    // Only the PDF export reads it.
    PageSize pageSize = PageSize::a4;
    // Shown and kept, but no exporter reads it: the web engine draws no page
    // header or footer boxes.
    bool includeHeaderFooter = true;
    // The PDF, HTML and EPUB exports use the current theme's CSS when set.
    bool applyTheme = true;
    // Only the HTML export reads it; the PDF and EPUB exports always embed.
    bool embedImages = true;

    friend bool operator==(const ExportOptions &, const ExportOptions &) = default;
};
