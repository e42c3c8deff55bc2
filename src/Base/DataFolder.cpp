#include "Base/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace DataFolder {

QString path()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/qel Folian");
}

QString make()
{
    const QString folder = path();
    if (folder.isEmpty())
        return folder;
    // The parents as any program makes them; the folder itself private
    // from the moment it exists (never made open, then closed). An
    // existing folder (EEXIST) keeps the permissions its owner gave it.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

} // namespace DataFolder
