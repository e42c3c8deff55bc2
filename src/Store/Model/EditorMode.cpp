#include "Store/Model/EditorMode.h"

namespace EditorModeValues {

QList<EditorMode> allCases()
{
    return {EditorMode::editor, EditorMode::preview, EditorMode::split};
}

QString rawValue(EditorMode mode)
{
    switch (mode) {
    case EditorMode::editor:
        return QStringLiteral("editor");
    case EditorMode::preview:
        return QStringLiteral("preview");
    case EditorMode::split:
        break;
    }
    return QStringLiteral("split");
}

std::optional<EditorMode> fromRawValue(const QString &text)
{
    for (EditorMode mode : allCases()) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

} // namespace EditorModeValues
