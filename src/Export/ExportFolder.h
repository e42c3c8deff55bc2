#pragma once

#include <QString>

class Settings;

// Where the export's save dialog opens: the folder the user last exported
// to, remembered across runs, while it still exists; before that (or once
// it is gone) the user's documents folder, or the home folder when there is
// no documents folder.
namespace ExportFolder {

QString start(const Settings &settings);
// Remembers the folder of the path the user chose to export to.
void remember(Settings &settings, const QString &chosenPath);

} // namespace ExportFolder
