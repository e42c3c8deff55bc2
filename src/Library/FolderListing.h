#pragma once

#include <QString>
#include <QStringList>

// The names one folder holds, as the system lists them, and why it could
// not list them all.
struct FolderListing
{
    // Every entry but "." and "..", hidden ones too, in the system's order.
    QStringList names;
    // The system's error when the folder could not be opened or read to its
    // end (the names read before it are kept); 0 when it was.
    int errorNumber = 0;

    // Opening never blocks, whatever the path names (a FIFO is refused as
    // not being a folder).
    static FolderListing read(const QString &folder);
};
