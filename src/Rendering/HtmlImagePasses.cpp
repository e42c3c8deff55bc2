/*
 * Entry points for the image passes over rendered HTML. Each pass wraps
 * AttachmentReferences::resolve or ImageTagWalk::rewrite and supplies a fresh PageLimit when the
 * caller gives none. The lookups built here turn stored attachments or local files into base64
 * data URIs.
 */
#include "Rendering/HtmlImagePasses.h"

#include "Platform/ImageExtensions.h"
#include "Platform/RegularFile.h"
#include "Rendering/ImagePasses/AttachmentReferences.h"
#include "Rendering/ImagePasses/ImageTagWalk.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include <exception>
#include <utility>

namespace HtmlImagePasses {

namespace {

// The limit a pass keeps to: the caller's, or one of its own.
PageLimit &limitOr(PageLimit *given, PageLimit &own)
{
    return given ? *given : own;
}

} // namespace

QString resolveAttachmentURIs(const QString &html, const AttachmentURILookup &uriFor,
                              PageLimit *limit)
{
    // Without a caller's limit, each call gets its own, so separate calls share no budget.
    PageLimit own;
    return AttachmentReferences::resolve(html, uriFor, limitOr(limit, own));
}

AttachmentURILookup attachmentURIs(AttachmentLookup lookup)
{
    // The lookup is moved into the returned function, which owns it from then on.
    return [lookup = std::move(lookup)](const QUuid &id) -> std::optional<QString> {
        // An exception from the lookup gives no URI, the same as an attachment that is not found.
        try {
            if (const std::optional<Attachment> attachment = lookup(id))
                return dataUri(attachment->mimeType, attachment->data);
        } catch (const std::exception &) {
            // A failed look-up leaves the reference, like a missing one.
        }
        return std::nullopt;
    };
}

QString resolveAttachmentImages(const QString &html, const AttachmentLookup &lookup)
{
    return resolveAttachmentURIs(html, attachmentURIs(lookup));
}

QString resolveAttachmentImages(const QString &html, SqliteConnection &context)
{
    // The repository lives only for this call. The lambda captures it by reference and is used
    // only within the call below.
    const AttachmentRepository repository(context);
    return resolveAttachmentImages(html,
                                   [&repository](const QUuid &id) { return repository.fetch(id); });
}

QString embedLocalImages(const QString &html)
{
    return embedLocalImages(html, [](const QString &path, const QString &mimeType) {
        // Reads at most maxEmbeddedImageBytes. A file that cannot be read gives no URI.
        const std::optional<QByteArray> bytes = readLocalImageFile(path);
        return bytes ? std::optional<QString>(dataUri(mimeType, *bytes)) : std::nullopt;
    });
}

QString embedLocalImages(const QString &html, const LocalImageLookup &lookup, PageLimit *limit)
{
    PageLimit own;
    // The third argument is true only in the passes that apply widths.
    return ImageTagWalk::rewrite(html, &lookup, false, limitOr(limit, own));
}

QString applyImageWidths(const QString &html)
{
    PageLimit own;
    // No lookup, so nothing is embedded. Widths are applied under a limit of its own.
    return ImageTagWalk::rewrite(html, nullptr, true, own);
}

QString embedLocalImagesAndApplyWidths(const QString &html, const LocalImageLookup &lookup,
                                       PageLimit *limit)
{
    PageLimit own;
    return ImageTagWalk::rewrite(html, &lookup, true, limitOr(limit, own));
}

std::optional<QByteArray> readLocalImageFile(const QString &path)
{
    RegularFile::Contents contents = RegularFile::read(path, maxEmbeddedImageBytes);
    if (!contents.ok())
        return std::nullopt;
    // The bytes are moved out of the contents rather than copied.
    return std::move(contents.bytes);
}

QString dataUri(const QString &mimeType, const QByteArray &bytes)
{
    // Base64 output is ASCII, so reading it as Latin-1 is exact.
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") +
        QString::fromLatin1(bytes.toBase64());
}

QString imageMIMEType(const QString &extension)
{
    // An extension with no known type is given image/png.
    return ImageExtensions::mimeType(extension).value_or(QStringLiteral("image/png"));
}

} // namespace HtmlImagePasses
