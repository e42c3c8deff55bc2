#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Stored image attachments of notes.
class AttachmentRepository
{
public:
    // A PNG thumbnail whose longer side is exactly longestSide logical
    // pixels (larger images are reduced, smaller ones enlarged), keeping the
    // aspect ratio. Nothing for an empty image or one that cannot be encoded.
    static std::optional<QByteArray> makeThumbnail(const QImage &image, qreal longestSide);
};
