#include "Store/Model/SortOption.h"

#include "Base/AppLanguage.h"

namespace SortOptionValues {

QList<SortOption> allCases()
{
    return {SortOption::modifiedDate, SortOption::createdDate, SortOption::title,
            SortOption::wordCount};
}

QString rawValue(SortOption option)
{
    switch (option) {
    case SortOption::modifiedDate:
        return QStringLiteral("Modified Date");
    case SortOption::createdDate:
        return QStringLiteral("Created Date");
    case SortOption::title:
        return QStringLiteral("Title");
    case SortOption::wordCount:
        break;
    }
    return QStringLiteral("Word Count");
}

std::optional<SortOption> fromRawValue(const QString &text)
{
    for (SortOption option : allCases()) {
        if (rawValue(option) == text)
            return option;
    }
    return std::nullopt;
}

QString displayName(SortOption option)
{
    switch (option) {
    case SortOption::modifiedDate:
        return AppLanguage::pick(QStringLiteral("Data modyfikacji"),
                                 QStringLiteral("Modified Date"));
    case SortOption::createdDate:
        return AppLanguage::pick(QStringLiteral("Data utworzenia"), QStringLiteral("Created Date"));
    case SortOption::title:
        return AppLanguage::pick(QStringLiteral("Tytuł"), QStringLiteral("Title"));
    case SortOption::wordCount:
        break;
    }
    return AppLanguage::pick(QStringLiteral("Liczba słów"), QStringLiteral("Word Count"));
}

} // namespace SortOptionValues
