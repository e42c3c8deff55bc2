#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Rewrites the local image references of an imported Markdown text
// ("![alt](path)") into "attachment://" links, handing each image to a
// store callback. The path is resolved (percent escapes decoded, symlinks
// followed) and must name a regular file of at most FileSizeLimits::
// maxImageFileBytes whose bytes really are an image of an accepted kind;
// for the files of a chosen folder it must also stay under that folder.
// Everything else (remote and attachment targets, missing files, FIFOs and
// devices, paths leading out of the folder) is left as written.
namespace ImportImagePass {

struct StoredImage
{
    QString fileName;
    QString mimeType;
    QByteArray data;
};

// Stores the image and returns the attachment's identifier in its
// upper-case text form; throws AppError when it could not be stored.
using Store = std::function<QString(const StoredImage &image)>;

struct Result
{
    QString text;
    int imported = 0;
};

// `baseFolder` is the folder of the imported file, `root` the folder the
// user chose; empty for a file chosen on its own, whose images are taken
// wherever its links lead.
Result rewrite(const QString &text, const QString &baseFolder, const QString &root,
               const Store &store);

// The stored form of an image file's bytes: PNG, JPEG, GIF and WebP as
// read; HEIC, TIFF, BMP and SVG re-encoded as PNG when they can be
// decoded, else as read with their true type. None when the bytes are not
// an image of the kind the extension names.
std::optional<StoredImage> storedForm(const QString &fileName, const QByteArray &bytes);

} // namespace ImportImagePass
