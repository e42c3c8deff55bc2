/*
 * Maps each PageSize to its label and CSS keyword, to its size in points, and back from a label by
 * walking allCases. A size left out of a switch falls through to the A5 values.
 */
#include "Export/PageSize.h"

namespace PageSizeValues {

QList<PageSize> allCases()
{
    return {PageSize::a4, PageSize::letter, PageSize::a5};
}

QString rawValue(PageSize size)
{
    switch (size) {
    case PageSize::a4:
        return QStringLiteral("A4");
    case PageSize::letter:
        return QStringLiteral("Letter");
    case PageSize::a5:
        break;
    }
    return QStringLiteral("A5");
}

std::optional<PageSize> fromRawValue(const QString &text)
{
    for (PageSize size : allCases()) {
        if (rawValue(size) == text)
            return size;
    }
    return std::nullopt;
}

// At 72 points per inch, rounded: A4's 210 × 297 mm gives 595 × 842.
QSizeF sizeInPoints(PageSize size)
{
    switch (size) {
    case PageSize::a4:
        return {595, 842};
    case PageSize::letter:
        return {612, 792};
    case PageSize::a5:
        break;
    }
    return {420, 595};
}

} // namespace PageSizeValues
