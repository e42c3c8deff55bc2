#pragma once

#include <QList>
#include <QString>

#include <optional>

// How the editor area is laid out.
enum class EditorMode {
    editor,
    preview,
    split,
};

namespace EditorModeValues {

QList<EditorMode> allCases();
// "editor", "preview", "split".
QString rawValue(EditorMode mode);
// Exactly one of the raw values (case-sensitive, whole string); none otherwise.
std::optional<EditorMode> fromRawValue(const QString &rawValue);

} // namespace EditorModeValues
