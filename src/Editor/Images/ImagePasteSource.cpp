/*
 * Turns clipboard or drop data into image bytes and a name, trying the sources in a fixed order: a
 * local image file among the addresses, PNG data, TIFF converted to PNG, an image Qt decodes
 * itself, then the first other non-empty "image/" format. Conversions go through pngData, which
 * decodes with QImageReader and re-encodes as PNG. When decoding fails, the file and other-format
 * paths keep the original bytes, while the TIFF path moves on. mayHoldImage is a looser check that
 * reads nothing and says yes for any local file.
 */
#include "Editor/Images/ImagePasteSource.h"

#include "Platform/FileSizeLimits.h"
#include "Platform/RegularFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace ImagePasteSource {

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

// A null image (a failed decode) gives nothing rather than empty bytes, so callers can fall back
// to the original data.
std::optional<QByteArray> encodePng(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return png;
}

// The first local file among the addresses whose content is an image and
// that is small enough to become an attachment; a larger one is passed
// over unread, as a file of another kind is.
std::optional<QString> firstImageFile(const QMimeData &mime)
{
    if (!mime.hasUrls())
        return std::nullopt;
    const QMimeDatabase database;
    for (const QUrl &url : mime.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // The size is tested before the type, so an oversized file is passed over before its type
        // is looked up.
        if (!info.isFile() || info.size() > FileSizeLimits::maxImageFileBytes)
            continue;
        if (database.mimeTypeForFile(info).name().startsWith(QLatin1String("image/")))
            return path;
    }
    return std::nullopt;
}

std::optional<PastedImage> fromImageFile(const QMimeData &mime)
{
    const std::optional<QString> path = firstImageFile(mime);
    if (!path)
        return std::nullopt;
    // Checked again on the open file: it may have grown or been swapped for
    // a FIFO since it was looked at.
    const RegularFile::Contents contents =
        RegularFile::read(*path, FileSizeLimits::maxImageFileBytes);
    if (!contents.ok())
        return std::nullopt;
    const QByteArray &data = contents.bytes;
    const QFileInfo info(*path);
    // A file with image content but an unlisted suffix gives nothing here, and read goes on to the
    // data's other formats.
    if (!imageFileExtensions().contains(info.suffix().toLower()))
        return std::nullopt;
    // The name keeps its own extension even though the data is now PNG.
    return PastedImage{pngData(data).value_or(data), info.fileName()};
}

} // namespace

// Entries are lower case, so they are compared with a lower-cased suffix, as fromImageFile does.
const QStringList &imageFileExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
        QStringLiteral("tiff"), QStringLiteral("bmp"),
    };
    return extensions;
}

std::optional<PastedImage> read(const QMimeData &mime)
{
    // A file is tried first, so a copied file keeps its own name instead of pastedImageName.
    if (std::optional<PastedImage> file = fromImageFile(mime))
        return file;
    // PNG bytes are passed on as they are, without being decoded.
    if (mime.hasFormat(pngType))
        return PastedImage{mime.data(pngType), pastedImageName};
    if (mime.hasFormat(tiffType)) {
        // TIFF is used only when it converts; otherwise the later steps are tried.
        if (const std::optional<QByteArray> png = pngData(mime.data(tiffType)))
            return PastedImage{*png, pastedImageName};
    }
    // Any other image the data carries.
    if (mime.hasImage()) {
        // imageData holds the decoded image as a QVariant, which is cast back to a QImage before
        // encoding.
        if (const std::optional<QByteArray> png =
                encodePng(qvariant_cast<QImage>(mime.imageData())))
            return PastedImage{*png, pastedImageName};
    }
    const QStringList formats = mime.formats();
    for (const QString &format : formats) {
        // PNG and TIFF were handled above, so a TIFF that failed to convert is not tried again.
        if (!format.startsWith(QLatin1String("image/")) || format == pngType || format == tiffType)
            continue;
        const QByteArray data = mime.data(format);
        if (data.isEmpty())
            continue;
        // Unlike the TIFF step, this one keeps the raw bytes of that format when they cannot be
        // converted.
        return PastedImage{pngData(data).value_or(data), pastedImageName};
    }
    return std::nullopt;
}

bool mayHoldImage(const QMimeData &mime)
{
    if (mime.hasImage())
        return true;
    // Any local file counts, whatever its type, without being opened; read decides later.
    const QList<QUrl> urls = mime.urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            return true;
    }
    const QStringList formats = mime.formats();
    for (const QString &format : formats) {
        if (format.startsWith(QLatin1String("image/")))
            return true;
    }
    return false;
}

std::optional<QByteArray> pngData(const QByteArray &data)
{
    // The buffer has no file name, so the reader tells the format from the content.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored with the image, so the PNG is the picture as it should be
    // shown.
    reader.setAutoTransform(true);
    return encodePng(reader.read());
}

} // namespace ImagePasteSource
