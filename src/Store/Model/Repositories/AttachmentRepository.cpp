#include "Store/Model/Repositories/AttachmentRepository.h"

#include "Store/Model/Entities/AttachmentEntity.h"

#include <QBuffer>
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
    AttachmentEntity entity;
    entity.id = QUuid::createUuid();
    entity.filename = filename;
    entity.mimeType = mimeType;
    entity.data = data;
    const QImage image = QImage::fromData(data);
    if (!image.isNull())
        entity.thumbnailData = makeThumbnail(image, thumbnailSide);
    entity.noteID = noteID;
    entity.insert(m_context);
    return Attachment::fromEntity(entity);
}

std::optional<QByteArray> AttachmentRepository::makeThumbnail(const QImage &image,
                                                              qreal longestSide)
{
    // A zero width or height gives no ratio: such an image gets no
    // thumbnail, and its attachment is stored without one.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || !(longestSide > 0))
        return std::nullopt;

    const qreal ratio = qreal(image.width()) / qreal(image.height());
    qreal width = longestSide;
    qreal height = longestSide;
    if (image.height() >= image.width())
        width = longestSide * ratio;
    else
        height = longestSide / ratio;

    const QSize size(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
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
