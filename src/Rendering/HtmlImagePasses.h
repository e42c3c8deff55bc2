#pragma once

#include "Store/Model/Attachment.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class SqliteConnection;

// Passes over rendered note HTML that make its images self-contained. They
// run in this order, which NoteHtmlBody keeps for every caller: stored
// attachments, local image files, width suffixes. Each returns its input
// unchanged when it finds nothing to do; none throws. Each image is looked
// up once per pass however often the page shows it, and no pass makes a
// page longer than a PageLimit allows.
namespace HtmlImagePasses {

// The longest page, in UTF-16 code units, that embedding images may make.
// Every tag carries its image's data URI in full, so a page grows by four
// thirds of an image each time it shows it, and a note that shows a photo a
// few hundred times would need gigabytes. The web engine that shows the
// preview and prints the PDF takes the body as one script string, and its
// strings end at 2^29 - 24 code units; on the way there the page is held
// three to five times over (as text, inside the document around it, as
// UTF-8, in the EPUB's chapter tree). A quarter of the engine's limit keeps
// an export's peak near a gigabyte while leaving room for some 95 MB of
// distinct images (one image may have 20 MB), more than a note shows.
constexpr qsizetype maxPageLength = qsizetype(128) * 1024 * 1024;

// How long a page the image passes may make. An image whose data URI would
// take the page past maxLength stays as written, and leftOut says that one
// did. One limit handed to the passes in turn covers the page they make; a
// pass given none keeps to maxPageLength all the same.
struct PageLimit
{
    qsizetype maxLength = maxPageLength;
    bool leftOut = false;
    // For a caller that refuses a page with an image left out: the pass
    // that has to leave one out stops there and returns its input.
    bool wholePageOnly = false;

    bool gaveUp() const { return leftOut && wholePageOnly; }
};

// Finds an attachment by identifier: nothing when there is none. A lookup
// that throws counts as nothing.
using AttachmentLookup = std::function<std::optional<Attachment>(const QUuid &)>;

// Replaces every "attachment://" reference (36 characters of a canonical
// UUID, either case) with a data URI of the stored image, wherever it
// stands. References that do not parse or find nothing stay as they are.
QString resolveAttachmentImages(const QString &html, const AttachmentLookup &lookup);
// The same pass, taking each reference's data URI from a lookup (nothing
// leaves the reference): for a caller that keeps encoded images between
// renders.
using AttachmentURILookup = std::function<std::optional<QString>(const QUuid &)>;
QString resolveAttachmentURIs(const QString &html, const AttachmentURILookup &uriFor,
                              PageLimit *limit = nullptr);
// Data URIs from an attachment lookup, a lookup that throws counting as
// one that finds nothing.
AttachmentURILookup attachmentURIs(AttachmentLookup lookup);
// The same, reading attachments from the store through an AttachmentRepository.
QString resolveAttachmentImages(const QString &html, SqliteConnection &context);

// Replaces the src of an img tag that is a double-quoted absolute path
// (percent escapes decoded) with a data URI of the file, when the path names
// a regular file with an image extension no larger than
// maxEmbeddedImageBytes. Other sources and other files stay as they are.
QString embedLocalImages(const QString &html);

// Gives the data URI for a local image file (its absolute path and the MIME
// type of its extension), or nothing to leave the tag as it is. Lets a
// caller that renders the same page again and again keep encoded files.
using LocalImageLookup =
    std::function<std::optional<QString>(const QString &path, const QString &mimeType)>;
// The same pass, taking each file's data URI from the lookup; only paths
// that pass the checks above (absolute, no NUL, image extension) reach it,
// each once however many tags name it.
QString embedLocalImages(const QString &html, const LocalImageLookup &lookup,
                         PageLimit *limit = nullptr);

// Both passes over the image tags, embedLocalImages() and then
// applyImageWidths(), made in one walk over them; the lookup's URIs are
// data URIs.
QString embedLocalImagesAndApplyWidths(const QString &html, const LocalImageLookup &lookup,
                                       PageLimit *limit = nullptr);

// The bytes of a local image file as embedLocalImages() reads them: a
// regular file of at most maxEmbeddedImageBytes, read without blocking.
std::optional<QByteArray> readLocalImageFile(const QString &path);

// "data:" + MIME type + ";base64," + the bytes in Base64.
QString dataUri(const QString &mimeType, const QByteArray &bytes);

// Turns a "{width=...}" suffix directly after an img tag (only whitespace
// between) into an inline width style on that tag. The width must be a
// number with an optional CSS length unit or "%"; any other suffix stays in
// the text.
QString applyImageWidths(const QString &html);

// The MIME type of an image file extension (compared exactly, so pass it in
// lower case); "image/png" for every extension not in the table.
QString imageMIMEType(const QString &extension);

// Largest local file embedLocalImages() embeds.
constexpr qint64 maxEmbeddedImageBytes = 20 * 1024 * 1024;

} // namespace HtmlImagePasses
