#pragma once

#include "Base/AppError.h"

// Access to a bookmarked file could not be started: the path no longer
// names a readable regular file. The message, "Cannot access file: " and the
// path, is the same in both interface languages.
class BookmarkError : public AppError
{
public:
    static BookmarkError accessDenied(const QString &path);

    const QString &path() const noexcept { return m_path; }

private:
    explicit BookmarkError(const QString &path);

    QString m_path;
};
