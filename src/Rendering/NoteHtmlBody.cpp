/*
 * Builds a note's HTML body. build renders the Markdown with the parser and hands the HTML to
 * withImages, which runs the HtmlImagePasses passes in a fixed order under one page limit.
 * readEachTime supplies the two lookups those passes use: one reads stored attachments through a
 * repository, and the other reads files from the disk into data addresses.
 */
#include "Rendering/NoteHtmlBody.h"

#include "Rendering/MarkdownParserService.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include <memory>

NoteHtmlBody::ImageSources NoteHtmlBody::readEachTime(SqliteConnection *store)
{
    ImageSources sources;
    if (store) {
        // The repository is held by a shared pointer captured in the lookup, so it lives as long
        // as any copy of that lookup.
        auto repository = std::make_shared<const AttachmentRepository>(*store);
        sources.attachmentURI = HtmlImagePasses::attachmentURIs(
            [repository](const QUuid &id) { return repository->fetch(id); });
    }
    sources.localImageURI = [](const QString &path, const QString &mimeType) {
        // A file that cannot be read yields nullopt, and no data address is made for it.
        const std::optional<QByteArray> bytes = HtmlImagePasses::readLocalImageFile(path);
        return bytes ? std::optional<QString>(HtmlImagePasses::dataUri(mimeType, *bytes))
                     : std::nullopt;
    };
    return sources;
}

QString NoteHtmlBody::build(const MarkdownParserService &parser, const QString &markdown,
                            const ImageSources &images, HtmlImagePasses::PageLimit *limit)
{
    return withImages(parser.renderHTML(markdown), images, limit);
}

QString NoteHtmlBody::withImages(const QString &html, const ImageSources &images,
                                 HtmlImagePasses::PageLimit *limit)
{
    // Both passes share one limit, so that it bounds the page they make
    // together.
    HtmlImagePasses::PageLimit ownLimit;
    // Without a caller's limit, a local one serves, so both passes still share a single limit.
    HtmlImagePasses::PageLimit &pageLimit = limit ? *limit : ownLimit;
    QString body = html;
    if (images.attachmentURI)
        body = HtmlImagePasses::resolveAttachmentURIs(body, images.attachmentURI, &pageLimit);
    // Once the attachment pass has given up, the later passes are skipped, widths included, and
    // the body is returned as far as it got.
    if (pageLimit.gaveUp())
        return body;
    if (images.localImageURI)
        return HtmlImagePasses::embedLocalImagesAndApplyWidths(body, images.localImageURI,
                                                               &pageLimit);
    // With no local-image lookup, only the width suffixes are applied.
    return HtmlImagePasses::applyImageWidths(body);
}
