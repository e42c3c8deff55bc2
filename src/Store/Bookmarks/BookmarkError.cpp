/*
 * Builds the access error; its fixed English message is the prefix followed by the path.
 */
#include "Store/Bookmarks/BookmarkError.h"

BookmarkError::BookmarkError(const QString &path)
    : AppError(QStringLiteral("Cannot access file: ") + path)
    , m_path(path)
{
}

BookmarkError BookmarkError::accessDenied(const QString &path)
{
    return BookmarkError(path);
}
