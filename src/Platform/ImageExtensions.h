#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The image file extensions the program knows and the MIME type of each:
// the one table that the image passes, the Markdown import and anyone else
// naming an image by its file name read. What a file's bytes really hold is
// checked elsewhere, from their signature.
namespace ImageExtensions {

// The MIME type of an extension given in lower case (compared exactly);
// nothing for an extension that is not an image's.
std::optional<QString> mimeType(QStringView lowerExtension);

} // namespace ImageExtensions
