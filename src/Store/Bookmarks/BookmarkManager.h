#pragma once

#include "Store/Bookmarks/BookmarkAccess.h"
#include "Store/Bookmarks/FileFingerprint.h"

#include <QByteArray>
#include <QString>

// Bookmarks of Markdown files that notes track on disk. Bookmark data is a
// small versioned record of the file's canonical path and identity (device,
// inode, modification time). A bookmark whose path now holds another inode
// (normal after another program saved the file by renaming a new copy over
// it) is stale but still resolves, as long as the path is still canonical:
// one that now runs through a link is refused. Stateless.
class BookmarkManager
{
public:
    // Bookmark data for an existing file. Throws BookmarkDataError when
    // nothing exists at the path.
    static QByteArray makeBookmarkData(const QString &path);
    // Bookmark data for the file at a canonical path as it stood when it
    // had the fingerprint: the file as its editor last read or wrote it,
    // so that a later look can tell whether another program changed it
    // since.
    static QByteArray bookmarkDataFor(const QString &canonicalPath,
                                      const FileFingerprint &fingerprint);
    // The file as the bookmark recorded it. Throws BookmarkDataError when
    // the data is not a bookmark.
    static FileFingerprint recordedFingerprint(const QByteArray &bookmarkData);

    // The bookmarked file with access started. Throws BookmarkDataError
    // when the data is not a bookmark or the file is gone (moved or
    // deleted), and BookmarkError::accessDenied with the recorded path when
    // the path is not a readable regular file or leads, through a link made
    // since, to another file. A stale bookmark logs
    // "[BookmarkManager] Bookmark is stale for: " and the path; the data is
    // not renewed. isStale, when given, receives whether it was stale, so a
    // caller can renew the data without resolving it twice.
    static BookmarkAccess resolve(const QByteArray &bookmarkData, bool *isStale = nullptr);

    // Upper bound of bookmark data; longer data is refused unread.
    static constexpr qsizetype maxDataSize = 16 * 1024;
};
