#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// Finds the image in pasted or dropped data, in this order: an image file
// of at most FileSizeLimits::maxImageFileBytes (under its own name,
// converted to PNG when it is of a known image kind),
// PNG data, TIFF data converted to PNG, then any other image data. Images
// without a file are named "pasted-image.png". Decoding applies the EXIF
// orientation, so a photo shows the way up it was taken.
namespace ImagePasteSource {

struct PastedImage
{
    QByteArray data;
    QString fileName;
};

inline const QString pastedImageName = QStringLiteral("pasted-image.png");

// The file extensions (lower case) whose files are converted to PNG.
const QStringList &imageFileExtensions();

std::optional<PastedImage> read(const QMimeData &mime);

// Whether a drag carries something that may be an image: PNG, TIFF or other
// image data, or local files of any kind.
bool mayHoldImage(const QMimeData &mime);

// The data decoded as an image and encoded as PNG; nothing when it is no
// image this build can read.
std::optional<QByteArray> pngData(const QByteArray &data);

} // namespace ImagePasteSource
