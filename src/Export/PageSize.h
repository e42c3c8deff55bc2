#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// The paper sizes of a PDF export, in the order the export dialog offers
// them.
enum class PageSize {
    a4,
    letter,
    a5,
};

namespace PageSizeValues {

// a4, letter, a5.
QList<PageSize> allCases();
// "A4", "Letter", "A5": the label shown and the size keyword of the page's
// CSS page rule.
QString rawValue(PageSize size);
// Exactly one of the raw values (case-sensitive); none otherwise.
std::optional<PageSize> fromRawValue(const QString &rawValue);
// Width and height in points: 595 × 842, 612 × 792, 420 × 595.
QSizeF sizeInPoints(PageSize size);

} // namespace PageSizeValues
