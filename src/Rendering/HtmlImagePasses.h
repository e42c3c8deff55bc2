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
// unchanged when it finds nothing to do; none throws.
namespace HtmlImagePasses {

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
QString resolveAttachmentURIs(const QString &html, const AttachmentURILookup &uriFor);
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
// that pass the checks above (absolute, no NUL, image extension) reach it.
QString embedLocalImages(const QString &html, const LocalImageLookup &lookup);

// Both passes over the image tags, embedLocalImages() and then
// applyImageWidths(), made in one walk over them; the lookup's URIs are
// data URIs.
QString embedLocalImagesAndApplyWidths(const QString &html, const LocalImageLookup &lookup);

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
