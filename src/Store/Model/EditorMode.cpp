/*
 * Maps editor modes to their raw strings through one shared table that all three functions read.
 */
#include "Store/Model/EditorMode.h"

#include "Base/RawValueTable.h"

namespace {

const RawValueTable<EditorMode, QString> &table()
{
    // Built on first call and kept; the three rows pair each mode with a distinct string.
    static const RawValueTable<EditorMode, QString> rows{
        {EditorMode::editor, QStringLiteral("editor")},
        {EditorMode::preview, QStringLiteral("preview")},
        {EditorMode::split, QStringLiteral("split")},
    };
    return rows;
}

} // namespace

namespace EditorModeValues {

QList<EditorMode> allCases()
{
    return table().allCases();
}

QString rawValue(EditorMode mode)
{
    return table().rawValue(mode);
}

std::optional<EditorMode> fromRawValue(const QString &text)
{
    return table().fromRawValue(text);
}

} // namespace EditorModeValues
