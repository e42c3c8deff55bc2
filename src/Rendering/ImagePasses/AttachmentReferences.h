#pragma once

#include "Rendering/HtmlImagePasses.h"

#include <QString>

// The "attachment://" references of a page: "attachment://" in lower case,
// then 36 characters that are hexadecimal digits (either case) or hyphens,
// which must form a UUID in the canonical 8-4-4-4-12 form; wherever one
// stands, it is replaced with its data URI.
namespace AttachmentReferences {

// Replaces every reference the lookup finds with its URI, each identifier
// looked up once however often the page names it. References that do not
// parse or find nothing stay as they are, and so does one whose URI would
// take the page past its limit (for a limit that wants the page whole only,
// the page is given back as it came).
QString resolve(const QString &html, const HtmlImagePasses::AttachmentURILookup &uriFor,
                HtmlImagePasses::PageLimit &limit);

} // namespace AttachmentReferences
