/*
 * Turns a stored attachment row into a value and hashes values over every field operator==
 * compares.
 */
#include "Store/Model/Attachment.h"

#include "Store/Model/Entities/AttachmentEntity.h"

#include <QHashFunctions>

Attachment Attachment::fromEntity(const AttachmentEntity &entity)
{
    return Attachment{entity.id, entity.filename, entity.mimeType, entity.data,
                      entity.thumbnailData};
}

size_t qHash(const Attachment &attachment, size_t seed) noexcept
{
    seed = qHash(attachment.id, seed);
    seed = qHash(attachment.filename, seed);
    seed = qHash(attachment.mimeType, seed);
    seed = qHash(attachment.data, seed);
    // A presence marker is mixed in first, so an absent thumbnail and a present empty one hash
    // apart, as they compare unequal.
    if (attachment.thumbnailData) {
        seed = qHash(1, seed);
        seed = qHash(*attachment.thumbnailData, seed);
    } else {
        seed = qHash(0, seed);
    }
    return seed;
}
