#pragma once

#include "Library/FolderListing.h"
#include "Library/LocalMarkdownFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The files an import takes from a folder the user chose: every entry below
// it whose name the Open dialog takes, hidden entries and links to folders
// left out, and every folder on the way that could not be listed.
namespace ImportFolderWalk {

// Lists one folder; FolderListing::read outside tests.
using Lister = std::function<FolderListing(const QString &folder)>;

struct Walk
{
    // Absolute paths in the order met, a folder's files before those of
    // the folders it holds that come later in its listing. Anything that is
    // not a folder is taken by its name alone: a FIFO, a device or a link
    // to nothing is for the reading to refuse, and so to name.
    QStringList files;
    // The chosen folder or a folder below it whose names could not be read
    // (whole or in part), by its name, with why (`permissionDenied`,
    // `missing` or `unreadable`) and the system's words as the detail.
    QList<LocalMarkdownFile::Refusal> unreadFolders;
};

Walk walk(const QString &folder, const Lister &list = FolderListing::read);

} // namespace ImportFolderWalk
