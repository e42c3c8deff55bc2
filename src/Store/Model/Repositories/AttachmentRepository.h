#pragma once

#include "Store/Model/Attachment.h"

#include <QByteArray>
#include <QImage>
#include <QUuid>

#include <optional>

class SqliteConnection;

// Stored image attachments of notes, read and written through the store's
// connection (the view context).
class AttachmentRepository
{
public:
    explicit AttachmentRepository(SqliteConnection &context);

    // The attachment with the identifier, or nothing when there is none.
    // Throws the store's SqliteError.
    std::optional<Attachment> fetch(const QUuid &id) const;

    // Stores an image with a note under a new random identifier, with a
    // thumbnail (longer side 200) when the bytes open as an image, and
    // returns it. Throws the store's SqliteError (an unknown note included).
    Attachment insert(const QUuid &noteID, const QString &filename, const QString &mimeType,
                      const QByteArray &data);
    // The same with its thumbnail already made by thumbnailFor(data).
    Attachment insert(const QUuid &noteID, const QString &filename, const QString &mimeType,
                      const QByteArray &data, const std::optional<QByteArray> &thumbnail);

    // The thumbnail stored with an image of these bytes: makeThumbnail() of
    // the decoded image, or nothing when the bytes do not open as one. A
    // JPEG much larger than the thumbnail is decoded at a reduced size (the
    // decoder skips the detail the thumbnail cannot show), the others
    // whole. Safe on any thread.
    static std::optional<QByteArray> thumbnailFor(const QByteArray &data);

    // A PNG thumbnail whose longer side is exactly longestSide logical
    // pixels (larger images are reduced, smaller ones enlarged), keeping the
    // aspect ratio. Nothing for an empty image or one that cannot be encoded.
    static std::optional<QByteArray> makeThumbnail(const QImage &image, qreal longestSide);
    // The size makeThumbnail() gives an image of `size`; empty for an empty size.
    static QSize thumbnailSize(const QSize &size, qreal longestSide);

    // Longer side of the thumbnail stored with every new attachment.
    static constexpr qreal thumbnailSide = 200;

private:
    SqliteConnection &m_context;
};
