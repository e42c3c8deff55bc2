#pragma once

#include <QByteArray>
#include <QString>

class SqliteConnection;

// Pieces every exporter shares.
namespace ExportText {

// The note's HTML body with every image made self-contained: rendered with
// block directives, then stored attachments (through the store, when one is
// given), local image files and width suffixes, in that order. A local file
// that is not an image is never embedded.
QString embeddedImagesBody(const QString &markdown, SqliteConnection *context);

// The text as UTF-8. A text that cannot be encoded without loss (a lone
// surrogate) throws ExportError::encodingFailed rather than writing
// replacement characters into the file.
QByteArray utf8Bytes(const QString &text);

} // namespace ExportText
