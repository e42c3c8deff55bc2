#pragma once

#include "Export/ExportSaveChooser.h"

#include <QPointer>

class QWidget;

// The desktop's save dialog over the parent window, in the documents folder,
// offering files of the export's format.
class FileDialogSaveChooser : public ExportSaveChooser
{
public:
    explicit FileDialogSaveChooser(QWidget *parent);

    QString chooseSavePath(const QString &suggestedFileName, ExportFormat format) override;

private:
    QPointer<QWidget> m_parent;
};
