#pragma once

#include "Rendering/HtmlImagePasses.h"

#include <QString>

class MarkdownParserService;
class SqliteConnection;

// A note's text turned into the HTML body a page shows, with its images
// made self-contained. Every page that shows a note's images builds its body
// here, so the image passes run in one order everywhere: stored attachments
// first, then local image files, then width suffixes. The order matters: a
// source that the attachment pass has turned into a data address is no
// longer a local path, and the widths land on the finished tags.
class NoteHtmlBody
{
public:
    // Where the images come from. A missing lookup leaves its pass out: with
    // no attachment lookup the "attachment://" references stay as written,
    // with no local-image lookup no file on the disk is read.
    struct ImageSources
    {
        HtmlImagePasses::AttachmentURILookup attachmentURI;
        HtmlImagePasses::LocalImageLookup localImageURI;
    };

    // Stored attachments read through the store (none without one) and
    // local image files read from the disk, each time they are asked for
    // (the passes ask once per image and page).
    static ImageSources readEachTime(SqliteConnection *store);

    // The rendered text (block directives recognised) with its images. An
    // image that would take the body past the limit (maxPageLength without
    // one) stays as written, and the limit tells that one did; a limit that
    // wants the page whole only stops the passes there.
    static QString build(const MarkdownParserService &parser, const QString &markdown,
                         const ImageSources &images, HtmlImagePasses::PageLimit *limit = nullptr);
    // Rendered HTML with its images, within the limit as above.
    static QString withImages(const QString &html, const ImageSources &images,
                              HtmlImagePasses::PageLimit *limit = nullptr);
};
