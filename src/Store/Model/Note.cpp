/*
 * Compares and hashes Note values field by field, in declaration order. qHash mixes exactly the
 * fields operator== compares, so notes that compare equal hash alike.
 */
#include "Store/Model/Note.h"

#include <QHashFunctions>

bool operator==(const Note &a, const Note &b)
{
    return a.id == b.id && a.title == b.title && a.content == b.content &&
        a.createdAt == b.createdAt && a.modifiedAt == b.modifiedAt && a.isPinned == b.isPinned &&
        a.isArchived == b.isArchived && a.isTrashed == b.isTrashed && a.trashedAt == b.trashedAt &&
        a.wordCount == b.wordCount && a.tags == b.tags && a.syncStatus == b.syncStatus &&
        a.folderIDs == b.folderIDs && a.sourceFilePath == b.sourceFilePath &&
        a.bookmarkData == b.bookmarkData;
}

namespace {

template <typename T>
size_t hashOptional(QtPrivate::QHashCombine &hash, size_t seed, const std::optional<T> &value)
{
    // Mixing a presence flag first keeps an absent value apart from a present one whose own hash
    // leaves the seed as it was.
    seed = hash(seed, value.has_value() ? 1 : 0);
    return value ? hash(seed, *value) : seed;
}

} // namespace

size_t qHash(const Note &note, size_t seed) noexcept
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, note.id);
    seed = hash(seed, note.title);
    seed = hash(seed, note.content);
    seed = hash(seed, note.createdAt);
    seed = hash(seed, note.modifiedAt);
    seed = hash(seed, note.isPinned);
    seed = hash(seed, note.isArchived);
    seed = hash(seed, note.isTrashed);
    seed = hashOptional(hash, seed, note.trashedAt);
    seed = hash(seed, note.wordCount);
    // Each list's length goes in before its elements. Otherwise an element moved from the end of
    // the tags to the start of the folders could leave the hash unchanged.
    seed = hash(seed, note.tags.size());
    for (const Tag &tag : note.tags)
        seed = hash(seed, qHash(tag, 0));
    // The sync status is hashed as its int value.
    seed = hash(seed, int(note.syncStatus));
    seed = hash(seed, note.folderIDs.size());
    for (const QUuid &id : note.folderIDs)
        seed = hash(seed, id);
    seed = hashOptional(hash, seed, note.sourceFilePath);
    seed = hashOptional(hash, seed, note.bookmarkData);
    return seed;
}
