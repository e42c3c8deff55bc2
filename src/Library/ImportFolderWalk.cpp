#include "Library/ImportFolderWalk.h"

#include "Library/LocalFileOpening.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace ImportFolderWalk {

namespace {

LocalMarkdownFile::Refusal unread(const QString &folder, int errorNumber)
{
    LocalMarkdownFile::Refusal refusal;
    refusal.fileName = QFileInfo(folder).fileName();
    if (refusal.fileName.isEmpty())
        refusal.fileName = folder;
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        refusal.failure = LocalMarkdownFile::ReadFailure::permissionDenied;
        break;
    case ENOENT:
    case ENOTDIR:
        // Removed, or put in the place of a folder, while the walk went on.
        refusal.failure = LocalMarkdownFile::ReadFailure::missing;
        break;
    default:
        refusal.failure = LocalMarkdownFile::ReadFailure::unreadable;
        break;
    }
    refusal.detail = qt_error_string(errorNumber);
    return refusal;
}

void visit(const QString &folder, const Lister &list, Walk &found)
{
    const FolderListing listing = list(folder);
    if (listing.errorNumber != 0)
        found.unreadFolders.append(unread(folder, listing.errorNumber));
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString &name : listing.names) {
        // Hidden entries (a version control's folder, an editor's swap
        // files) are not the user's notes.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = prefix + name;
        const QFileInfo entry(path);
        if (entry.isDir()) {
            // A link to a folder may lead anywhere, round to this one too.
            if (!entry.isSymLink())
                visit(path, list, found);
            continue;
        }
        if (LocalFileOpening::accepts(LocalFileOpening::Entry::openDialogOrFolder, path))
            found.files.append(path);
    }
}

} // namespace

Walk walk(const QString &folder, const Lister &list)
{
    Walk found;
    visit(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()), list, found);
    return found;
}

} // namespace ImportFolderWalk
