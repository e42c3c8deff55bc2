/*
 * Maps each export format to the label it is known by and to its file extension, and a label back
 * to its format; allCases sets the order in which formats are listed and searched.
 */
#include "Export/ExportFormat.h"

namespace ExportFormatValues {

QList<ExportFormat> allCases()
{
    return {ExportFormat::pdf, ExportFormat::html, ExportFormat::epub, ExportFormat::txt};
}

QString rawValue(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("PDF");
    case ExportFormat::html:
        return QStringLiteral("HTML");
    case ExportFormat::epub:
        return QStringLiteral("EPUB");
    case ExportFormat::txt:
        break;
    }
    return QStringLiteral("Plain Text");
}

std::optional<ExportFormat> fromRawValue(const QString &text)
{
    for (ExportFormat format : allCases()) {
        // Labels match exactly and with case: "pdf" or "Plain text" find no format.
        if (rawValue(format) == text)
            return format;
    }
    return std::nullopt;
}

QString fileExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    case ExportFormat::html:
        return QStringLiteral("html");
    case ExportFormat::epub:
        return QStringLiteral("epub");
    case ExportFormat::txt:
        // txt leaves the switch, so the return after it gives "txt".
        break;
    }
    return QStringLiteral("txt");
}

} // namespace ExportFormatValues
