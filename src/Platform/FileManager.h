#pragma once

#include <QString>

// The desktop's file manager.
namespace FileManager {

// Shows the file selected in its folder, through the file manager's D-Bus
// service (org.freedesktop.FileManager1); where no file manager answers,
// opens the folder that holds it. Never runs a command.
void reveal(const QString &path);

} // namespace FileManager
