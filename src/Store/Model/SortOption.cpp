/*
 * Maps each sort option to its stored text and back through one shared table, and gives each
 * option a label in the interface language.
 */
#include "Store/Model/SortOption.h"

#include "Base/AppLanguage.h"
#include "Base/RawValueTable.h"

namespace {

// Built once, on the first call, and shared by allCases, rawValue and fromRawValue, so the three
// always agree on the same four strings.
const RawValueTable<SortOption, QString> &table()
{
    static const RawValueTable<SortOption, QString> rows{
        {SortOption::modifiedDate, QStringLiteral("Modified Date")},
        {SortOption::createdDate, QStringLiteral("Created Date")},
        {SortOption::title, QStringLiteral("Title")},
        {SortOption::wordCount, QStringLiteral("Word Count")},
    };
    return rows;
}

} // namespace

namespace SortOptionValues {

QList<SortOption> allCases()
{
    return table().allCases();
}

QString rawValue(SortOption option)
{
    return table().rawValue(option);
}

std::optional<SortOption> fromRawValue(const QString &text)
{
    return table().fromRawValue(text);
}

// Word count breaks out of the switch to the final return, so each enumerator is handled and the
// function returns a label on every path, a value outside the four included.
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
