/*
 * Hashes a Folder over the same six fields operator== compares, children recursively, so equal
 * folders hash alike.
 */
#include "Store/Model/Folder.h"

#include <QHashFunctions>

size_t qHash(const Folder &folder, size_t seed) noexcept
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, folder.id);
    seed = hash(seed, folder.name);
    seed = hash(seed, folder.sortOrder);
    // The presence flag keeps an absent parent apart from a present one.
    seed = hash(seed, folder.parentID.has_value() ? 1 : 0);
    if (folder.parentID)
        seed = hash(seed, *folder.parentID);
    seed = hash(seed, folder.children.size());
    for (const Folder &child : folder.children)
        seed = hash(seed, qHash(child, 0));
    seed = hash(seed, folder.noteCount);
    return seed;
}
