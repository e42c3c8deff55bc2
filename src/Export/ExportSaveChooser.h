#pragma once

#include "Export/ExportFormat.h"

#include <QString>

// Asks the user where an export goes: the desktop's save dialog, or a fake
// in tests.
class ExportSaveChooser
{
public:
    virtual ~ExportSaveChooser() = default;
    // The chosen path, or an empty text when the user cancelled. The dialog
    // offers the suggested file name and files of the format.
    virtual QString chooseSavePath(const QString &suggestedFileName, ExportFormat format) = 0;
};
