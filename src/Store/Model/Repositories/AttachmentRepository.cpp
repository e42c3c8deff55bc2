#include "Store/Model/Repositories/AttachmentRepository.h"

#include "Store/Model/Entities/AttachmentEntity.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <cmath>

AttachmentRepository::AttachmentRepository(SqliteConnection &context)
    : m_context(context)
{
}

std::optional<Attachment> AttachmentRepository::fetch(const QUuid &id) const
{
    const std::optional<AttachmentEntity> entity = AttachmentEntity::fetch(m_context, id);
    if (!entity)
        return std::nullopt;
    return Attachment::fromEntity(*entity);
}

Attachment AttachmentRepository::insert(const QUuid &noteID, const QString &filename,
                                        const QString &mimeType, const QByteArray &data)
{
    return insert(noteID, filename, mimeType, data, thumbnailFor(data));
}

Attachment AttachmentRepository::insert(const QUuid &noteID, const QString &filename,
                                        const QString &mimeType, const QByteArray &data,
                                        const std::optional<QByteArray> &thumbnail)
{
    AttachmentEntity entity;
    entity.id = QUuid::createUuid();
    entity.filename = filename;
    entity.mimeType = mimeType;
    entity.data = data;
    entity.thumbnailData = thumbnail;
    entity.noteID = noteID;
    entity.insert(m_context);
    return Attachment::fromEntity(entity);
}

std::optional<QByteArray> AttachmentRepository::thumbnailFor(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // A JPEG's decoder can leave out detail by powers of two as it decodes
    // (a twelve-megapixel photograph costs then about what its thumbnail
    // does); it is asked for the thumbnail's own size, so the picture is
    // scaled once, smoothly, as a full decode would be.
    if (reader.format() == "jpeg") {
        const QSize full = reader.size();
        const QSize target = thumbnailSize(full, thumbnailSide);
        if (!target.isEmpty() && full.width() >= 2 * target.width() &&
            full.height() >= 2 * target.height())
            reader.setScaledSize(target);
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return makeThumbnail(image, thumbnailSide);
}

QSize AttachmentRepository::thumbnailSize(const QSize &size, qreal longestSide)
{
    if (size.width() <= 0 || size.height() <= 0 || !(longestSide > 0))
        return QSize();
    const qreal ratio = qreal(size.width()) / qreal(size.height());
    qreal width = longestSide;
    qreal height = longestSide;
    if (size.height() >= size.width())
        width = longestSide * ratio;
    else
        height = longestSide / ratio;
    return QSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
}

std::optional<QByteArray> AttachmentRepository::makeThumbnail(const QImage &image,
                                                              qreal longestSide)
{
    // A zero width or height gives no ratio: such an image gets no
    // thumbnail, and its attachment is stored without one.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || !(longestSide > 0))
        return std::nullopt;

    const QSize size = thumbnailSize(image.size(), longestSide);
    QImage thumbnail(size, QImage::Format_ARGB32_Premultiplied);
    if (thumbnail.isNull())
        return std::nullopt;
    thumbnail.fill(Qt::transparent);
    {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(QPoint(0, 0), size), image, image.rect());
    }

    QByteArray png;
    QBuffer buffer(&png);
    // A light compression: the thumbnail is small either way, and the
    // default level made encoding it most of an image's import.
    constexpr int pngQuality = 80;
    if (!buffer.open(QIODevice::WriteOnly) || !thumbnail.save(&buffer, "PNG", pngQuality))
        return std::nullopt;
    return png;
}
