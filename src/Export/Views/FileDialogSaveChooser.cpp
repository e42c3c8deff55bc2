#include "Export/Views/FileDialogSaveChooser.h"

#include "Base/AppLanguage.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

FileDialogSaveChooser::FileDialogSaveChooser(QWidget *parent)
    : m_parent(parent)
{
}

QString FileDialogSaveChooser::chooseSavePath(const QString &suggestedFileName, ExportFormat format)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString extension = ExportFormatValues::fileExtension(format);
    const QString filter =
        ExportFormatValues::rawValue(format) + QStringLiteral(" (*.") + extension + u')';
    QFileDialog dialog(m_parent,
                       AppLanguage::pick(QStringLiteral("Eksportuj"), QStringLiteral("Export")),
                       QDir(folder).filePath(suggestedFileName), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
