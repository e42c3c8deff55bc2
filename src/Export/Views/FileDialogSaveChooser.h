#pragma once

#include "Export/ExportSaveChooser.h"

#include <QPointer>

class QWidget;

class Settings;

// The desktop's save dialog over the parent window, offering files of the
// export's format. It opens in the folder of the last export (kept in the
// settings), at first in the documents folder (see ExportFolder).
class FileDialogSaveChooser : public ExportSaveChooser
{
public:
    FileDialogSaveChooser(Settings &settings, QWidget *parent);

    QString chooseSavePath(const QString &suggestedFileName, ExportFormat format) override;

private:
    Settings &m_settings;
    QPointer<QWidget> m_parent;
};
