#pragma once

#include "Rendering/HtmlImagePasses.h"

#include <QString>

// One walk over a page's image tags that embeds their local sources and
// applies their width suffixes, the same as the two passes one after the
// other (a data URI holds no ">" or "}", so embedding one changes no tag's
// end or suffix), each edit written once into a page of its final length.
namespace ImageTagWalk {

// Embeds local sources when `lookup` is given (within `limit`) and applies
// width suffixes when `widths` is true. Gives the page back as it came once
// a limit that wants the page whole only has an image left out.
QString rewrite(const QString &html, const HtmlImagePasses::LocalImageLookup *lookup, bool widths,
                HtmlImagePasses::PageLimit &limit);

} // namespace ImageTagWalk
