#include "Export/ExportFolder.h"

#include "Base/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ExportFolder {

QString start(const Settings &settings)
{
    // A dialog given a folder that does not exist opens in the folder the
    // program was started from: only existing folders are offered.
    const QString candidates[] = {
        settings.exportFolder(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    for (const QString &folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void remember(Settings &settings, const QString &chosenPath)
{
    if (!chosenPath.isEmpty())
        settings.setExportFolder(QFileInfo(chosenPath).absolutePath());
}

} // namespace ExportFolder
