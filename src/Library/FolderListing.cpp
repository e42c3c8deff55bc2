/*
 * Lists one folder with opendir and readdir, keeping every name but "." and "..", and keeps errno
 * when opening fails or reading stops early.
 */
#include "Library/FolderListing.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <dirent.h>

FolderListing FolderListing::read(const QString &folder)
{
    FolderListing listing;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        listing.errorNumber = errno;
        return listing;
    }
    for (;;) {
        // readdir() tells its end and its failure apart only by errno.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            listing.errorNumber = errno;
            // At the normal end errno stays 0, so errorNumber is 0 only when the listing is
            // complete.
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        listing.names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return listing;
}
