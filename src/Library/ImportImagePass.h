#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    // Its thumbnail, when made ahead (see withThumbnail()); `thumbnailMade`
    // tells a missing thumbnail from one not made yet.
    std::optional<QByteArray> thumbnail;
    bool thumbnailMade = false;
};

// Stores the image and returns the attachment's identifier in its
// upper-case text form; throws AppError when it could not be stored.
using Store = std::function<QString(const StoredImage &image)>;

// The stored form of the image a reference's target names (see load()),
// or none when it is not taken.
using Source = std::function<std::optional<StoredImage>(const QString &target)>;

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
// The same with the images taken from `source`, e.g. ones loaded ahead.
Result rewrite(const QString &text, const Source &source, const Store &store);

// The targets of the text's references that name a local file, as
// rewrite() hands them to its source (each once, in no set order).
QStringList localTargets(const QString &text);

// The stored form of the image file a reference's target names, checked as
// described above; none when it is not taken. Safe on any thread.
std::optional<StoredImage> load(const QString &target, const QString &baseFolder,
                                const QString &root);
// The same in two steps: the real path of the image file a target names,
// when it may be taken (none for a target with a control character, one
// leading out of the root, or a file of another kind), then its stored
// form once its bytes are read and checked.
std::optional<QString> imageFile(const QString &target, const QString &baseFolder,
                                 const QString &root);
std::optional<StoredImage> loadFile(const QString &file);

// The image with its thumbnail made (AttachmentRepository::thumbnailFor),
// so storing it later does no decoding. Safe on any thread.
StoredImage withThumbnail(StoredImage image);

// The stored form of an image file's bytes: PNG, JPEG, GIF and WebP as
// read; HEIC, TIFF, BMP and SVG re-encoded as PNG when they can be
// decoded, else as read with their true type. None when the bytes are not
// an image of the kind the extension names.
std::optional<StoredImage> storedForm(const QString &fileName, const QByteArray &bytes);

} // namespace ImportImagePass
