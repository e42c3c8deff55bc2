/*
 * Asks for one existing image file through the system's open dialog over the stored parent window,
 * filtering by image extensions in both letter cases.
 */
#include "Editor/Views/ImageFileDialog.h"

#include "Base/AppLanguage.h"

#include <QFileDialog>

ImageFileDialog::ImageFileDialog(QWidget *parent)
    : m_parent(parent)
{
}

std::optional<QString> ImageFileDialog::chooseImageFile(const QString &title)
{
    const QString filter = AppLanguage::pick(QStringLiteral("Obrazy"), QStringLiteral("Images")) +
        QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.webp *.PNG *.JPG *.JPEG *.GIF *.WEBP)");
    const QString path = QFileDialog::getOpenFileName(m_parent, title, QString(), filter);
    // A cancelled dialog gives an empty path, reported as no choice.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
