#pragma once

#include "Editor/Images/ImageFileChooser.h"

class QWidget;

// Asks for an image file with the system's open dialog, modally over the
// given window: one existing file, image types only.
class ImageFileDialog : public ImageFileChooser
{
public:
    explicit ImageFileDialog(QWidget *parent = nullptr);

    std::optional<QString> chooseImageFile(const QString &title) override;

private:
    QWidget *m_parent;
};
