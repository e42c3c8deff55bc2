#pragma once

#include "Rendering/HtmlImagePasses.h"
#include "Rendering/ImagePasses/ImageTag.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The local sources of image tags to embed: the src of an img tag that is a
// double-quoted absolute path (percent escapes decoded) with an image
// extension becomes the data URI the lookup gives for it. Each path is
// looked up once, however many tags name it, and the tags share its URI. A
// source whose URI would take the page past its limit stays as written: the
// page only grows from tag to tag, so a URI that does not fit once never
// fits, and is dropped at once rather than kept for the tags after.
class LocalImageSources
{
public:
    // A path [start, end) to replace with its URI.
    struct Edit
    {
        qsizetype start;
        qsizetype end;
        QString uri;
    };

    // For a page of `pageLength` characters.
    LocalImageSources(const HtmlImagePasses::LocalImageLookup &lookup,
                      HtmlImagePasses::PageLimit &limit, qsizetype pageLength);

    // Adds the edit for the tag's source to `edits`, when it has a local
    // source the lookup finds and the page has room for.
    void add(QStringView text, const ImageTag &tag, std::vector<Edit> &edits);
    // The page grows by `length` elsewhere.
    void grow(qsizetype length) { m_pageLength += length; }
    // Whether an image was left out where the page is wanted whole only.
    bool gaveUp() const { return m_limit.gaveUp(); }

private:
    const HtmlImagePasses::LocalImageLookup &m_lookup;
    HtmlImagePasses::PageLimit &m_limit;
    qsizetype m_pageLength;
    // The URI of each path looked up; nothing for a path the lookup did not
    // find or whose URI did not fit.
    QHash<QString, std::optional<QString>> m_uris;
    // Its room is used again from tag to tag.
    QString m_path;
};
