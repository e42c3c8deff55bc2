#pragma once

#include <QList>
#include <QString>

#include <optional>

// The order of the notes list. Pinned notes always come first; then the
// option's key, ascending only for the title.
enum class SortOption {
    modifiedDate,
    createdDate,
    title,
    wordCount,
};

namespace SortOptionValues {

// Every option, in menu order.
QList<SortOption> allCases();
// "Modified Date", "Created Date", "Title", "Word Count".
QString rawValue(SortOption option);
// Exactly one of the raw values (case-sensitive, whole string); none otherwise.
std::optional<SortOption> fromRawValue(const QString &rawValue);
// The label in the current interface language.
QString displayName(SortOption option);

} // namespace SortOptionValues
