/*
 * Looks up an image extension's MIME type by scanning a fixed table in order and comparing
 * lengths, then characters, exactly; two extensions may share one type, as jpg and jpeg do.
 */
#include "Platform/ImageExtensions.h"

#include <algorithm>

namespace ImageExtensions {

namespace {

struct Entry
{
    QStringView extension;
    QStringView mimeType;
};

constexpr Entry table[] = {
    {u"png", u"image/png"},   {u"jpg", u"image/jpeg"},  {u"jpeg", u"image/jpeg"},
    {u"gif", u"image/gif"},   {u"webp", u"image/webp"}, {u"svg", u"image/svg+xml"},
    {u"bmp", u"image/bmp"},   {u"tiff", u"image/tiff"}, {u"tif", u"image/tiff"},
    {u"heic", u"image/heic"},
};

} // namespace

// An empty extension, an unknown one or one in upper case (such as "PNG") matches no entry and
// gives nothing.
std::optional<QString> mimeType(QStringView lowerExtension)
{
    for (const Entry &entry : table) {
        // The table's own text, not a copy: it lives as long as the program.
        if (lowerExtension.size() == entry.extension.size() &&
            std::equal(lowerExtension.begin(), lowerExtension.end(), entry.extension.begin()))
            return QString::fromRawData(entry.mimeType.data(), entry.mimeType.size());
    }
    return std::nullopt;
}

} // namespace ImageExtensions
