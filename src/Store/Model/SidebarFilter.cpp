/*
 * Builds tag and folder filters with their payload, and gives every filter equality and a hash
 * that look only at its kind and, for a tag or a folder, the payload's identifier.
 */
#include "Store/Model/SidebarFilter.h"

#include <QHashFunctions>

SidebarFilter SidebarFilter::tag(const Tag &tag)
{
    SidebarFilter filter(Kind::tag);
    filter.m_tag = tag;
    return filter;
}

SidebarFilter SidebarFilter::folder(const Folder &folder)
{
    SidebarFilter filter(Kind::folder);
    filter.m_folder = folder;
    return filter;
}

bool operator==(const SidebarFilter &a, const SidebarFilter &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case SidebarFilter::Kind::tag:
        // The constructor is private, so a tag or folder filter comes only from tag() or folder(),
        // which always set the payload dereferenced here.
        return a.m_tag->id == b.m_tag->id;
    case SidebarFilter::Kind::folder:
        return a.m_folder->id == b.m_folder->id;
    default:
        return true;
    }
}

// Mixes the kind's number, then the payload identifier when there is one, so filters equal under
// operator== hash alike.
size_t qHash(const SidebarFilter &filter, size_t seed) noexcept
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, int(filter.kind()));
    if (const Tag *tag = filter.tagValue())
        seed = hash(seed, tag->id);
    if (const Folder *folder = filter.folderValue())
        seed = hash(seed, folder->id);
    return seed;
}
