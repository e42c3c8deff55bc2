#pragma once

#include "Rendering/HtmlImagePasses.h"

#include <QByteArray>
#include <QString>

class SqliteConnection;

// Pieces every exporter shares.
namespace ExportText {

// The note's HTML body with every image made self-contained: rendered with
// block directives, then stored attachments (through the store, when one is
// given), local image files and width suffixes, in that order. A local file
// that is not an image is never embedded; each image is read and encoded
// once however often the note shows it. A body that would pass maxLength
// characters throws ExportError::pageTooLarge.
QString embeddedImagesBody(const QString &markdown, SqliteConnection *context,
                           qsizetype maxLength = HtmlImagePasses::maxPageLength);

// The text as UTF-8. A text that cannot be encoded without loss (a lone
// surrogate) throws ExportError::encodingFailed rather than writing
// replacement characters into the file.
QByteArray utf8Bytes(const QString &text);

} // namespace ExportText
