#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

struct AttachmentEntity;

// An image stored with a note. Note text refers to it as "attachment://"
// followed by the identifier.
struct Attachment
{
    QUuid id;
    QString filename;
    QString mimeType;
    QByteArray data;
    // PNG whose longer side is 200 logical pixels; absent when the bytes did
    // not open as an image.
    std::optional<QByteArray> thumbnailData;

    // The stored row as a value.
    static Attachment fromEntity(const AttachmentEntity &entity);

    friend bool operator==(const Attachment &a, const Attachment &b)
    {
        return a.id == b.id && a.filename == b.filename && a.mimeType == b.mimeType &&
            a.data == b.data && a.thumbnailData == b.thumbnailData;
    }
    friend bool operator!=(const Attachment &a, const Attachment &b) { return !(a == b); }
};

size_t qHash(const Attachment &attachment, size_t seed = 0) noexcept;
