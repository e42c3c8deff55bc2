#pragma once

#include <QString>

#include <optional>

// Asks the user for one image file to insert (a modal open dialog in the
// program, a fake in tests).
class ImageFileChooser
{
public:
    virtual ~ImageFileChooser() = default;

    // The chosen file's path, or nothing when the user cancelled. The title
    // is the dialog's message.
    virtual std::optional<QString> chooseImageFile(const QString &title) = 0;
};
