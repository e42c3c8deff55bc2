#pragma once

#include "Base/AppError.h"

// Bookmark data could not be made or resolved into a file: the data is not a
// bookmark of ours, or the file it names is gone.
class BookmarkDataError : public AppError
{
public:
    enum Kind { NotABookmark, FileNotFound };

    static BookmarkDataError notABookmark();
    static BookmarkDataError fileNotFound(const QString &path);

    Kind kind() const noexcept { return m_kind; }
    const QString &path() const noexcept { return m_path; }

private:
    BookmarkDataError(Kind kind, const QString &message, const QString &path);

    Kind m_kind;
    QString m_path;
};
