#pragma once

#include <QList>
#include <QString>

#include <optional>

// The file formats a note can be exported to, in the order the export
// dialog offers them.
enum class ExportFormat {
    pdf,
    html,
    epub,
    txt,
};

namespace ExportFormatValues {

// pdf, html, epub, txt.
QList<ExportFormat> allCases();
// "PDF", "HTML", "EPUB", "Plain Text": also the label shown in both
// interface languages.
QString rawValue(ExportFormat format);
// Exactly one of the raw values (case-sensitive); none otherwise.
std::optional<ExportFormat> fromRawValue(const QString &rawValue);
// "pdf", "html", "epub", "txt": lower case, without a dot.
QString fileExtension(ExportFormat format);

} // namespace ExportFormatValues
