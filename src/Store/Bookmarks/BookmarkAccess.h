#pragma once

#include <QString>

// Access to a bookmarked file, started by BookmarkManager::resolve() and
// held until stop() or destruction. Move-only: each successful resolve
// yields one access of its own, so a caller that resolves a bookmark twice
// holds (and ends) two.
class BookmarkAccess
{
public:
    BookmarkAccess() = default;
    explicit BookmarkAccess(QString path);
    ~BookmarkAccess();
    BookmarkAccess(BookmarkAccess &&other) noexcept;
    BookmarkAccess &operator=(BookmarkAccess &&other) noexcept;
    BookmarkAccess(const BookmarkAccess &) = delete;
    BookmarkAccess &operator=(const BookmarkAccess &) = delete;

    // The file's canonical path (kept after stop()).
    const QString &path() const noexcept { return m_path; }
    bool isActive() const noexcept { return m_active; }
    // Ends the access; further calls do nothing.
    void stop() noexcept;

private:
    QString m_path;
    bool m_active = false;
};
