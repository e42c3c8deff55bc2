/*
 * Asks the user where to save an export with a Qt save dialog. The dialog starts in
 * ExportFolder::start's folder with the suggested file name and offers only the format's files. It
 * adds the format's extension when the typed name has none.
 */
#include "Export/Views/FileDialogSaveChooser.h"

#include "Base/AppLanguage.h"
#include "Export/ExportFolder.h"

#include <QDir>
#include <QFileDialog>

FileDialogSaveChooser::FileDialogSaveChooser(Settings &settings, QWidget *parent)
    : m_settings(settings)
    , m_parent(parent)
{
}

QString FileDialogSaveChooser::chooseSavePath(const QString &suggestedFileName, ExportFormat format)
{
    const QString folder = ExportFolder::start(m_settings);
    const QString extension = ExportFormatValues::fileExtension(format);
    const QString filter =
        ExportFormatValues::rawValue(format) + QStringLiteral(" (*.") + extension + u')';
    // m_parent is a QPointer, so if the window is gone the dialog opens without a parent.
    QFileDialog dialog(m_parent,
                       AppLanguage::pick(QStringLiteral("Eksportuj"), QStringLiteral("Export")),
                       QDir(folder).filePath(suggestedFileName), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extension);
    // A cancelled dialog, or one that returns no file, gives an empty string and leaves the
    // remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    // The chosen path is stored so that the next export's dialog opens in the same folder.
    ExportFolder::remember(m_settings, chosen);
    return chosen;
}
