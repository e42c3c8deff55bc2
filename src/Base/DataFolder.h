#pragma once

#include <QString>

// The program's folder for the user's data ("<generic data folder>/qel
// Folian": the notes store, its lock, the themes). It holds the user's
// notes, so whichever part of the program needs it first makes it readable
// by its owner only; a folder that exists already is left as it is.
namespace DataFolder {

// The folder's path; empty when the system names no data folder.
QString path();

// Makes the folder (its missing parents as the system makes folders, the
// folder itself for its owner only) when it is missing, and returns its
// path. A folder that cannot be made is left for the caller's own use of
// the path to report.
QString make();

} // namespace DataFolder
