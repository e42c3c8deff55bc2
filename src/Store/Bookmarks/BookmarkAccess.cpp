/*
 * Tracks an access as a path plus an active flag; moves pass the flag along and clear it in the
 * source.
 */
#include "Store/Bookmarks/BookmarkAccess.h"

#include <utility>

BookmarkAccess::BookmarkAccess(QString path)
    : m_path(std::move(path))
    , m_active(true)
{
}

BookmarkAccess::~BookmarkAccess()
{
    stop();
}

BookmarkAccess::BookmarkAccess(BookmarkAccess &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_active(std::exchange(other.m_active, false))
{
}

BookmarkAccess &BookmarkAccess::operator=(BookmarkAccess &&other) noexcept
{
    if (this != &other) {
        // Ends this object's own access before taking over the other's, which is then left
        // inactive.
        stop();
        m_path = std::move(other.m_path);
        m_active = std::exchange(other.m_active, false);
    }
    return *this;
}

void BookmarkAccess::stop() noexcept
{
    m_active = false;
}
