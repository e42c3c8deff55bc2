/*
 * Builds the two bookmark data errors, each with a message chosen by AppLanguage::pick from a
 * Polish and an English text.
 */
#include "Store/Bookmarks/BookmarkDataError.h"

#include "Base/AppLanguage.h"

BookmarkDataError::BookmarkDataError(Kind kind, const QString &message, const QString &path)
    : AppError(message)
    , m_kind(kind)
    , m_path(path)
{
}

BookmarkDataError BookmarkDataError::notABookmark()
{
    // No path is known for data that did not decode, so the stored path stays empty.
    return BookmarkDataError(
        NotABookmark,
        AppLanguage::pick(QStringLiteral("Zapisane dane pliku są nieprawidłowe."),
                          QStringLiteral("The stored file reference is not valid.")),
        QString());
}

BookmarkDataError BookmarkDataError::fileNotFound(const QString &path)
{
    // The path is both appended to the message and kept for path().
    return BookmarkDataError(FileNotFound,
                             AppLanguage::pick(QStringLiteral("Nie znaleziono pliku: "),
                                               QStringLiteral("The file could not be found: ")) +
                                 path,
                             path);
}
