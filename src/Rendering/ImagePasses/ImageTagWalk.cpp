#include "Rendering/ImagePasses/ImageTagWalk.h"

#include "Rendering/ImagePasses/ImageTag.h"
#include "Rendering/ImagePasses/ImageWidthSuffix.h"
#include "Rendering/ImagePasses/LocalImageSources.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The page with its edits made, each list in the order of the text and no
// two edits overlapping; the page itself when there are none.
QString withEdits(const QString &html, const std::vector<LocalImageSources::Edit> &sources,
                  const std::vector<ImageWidthSuffix> &widths)
{
    if (sources.empty() && widths.empty())
        return html;
    const QStringView text(html);
    qsizetype length = text.size();
    for (const LocalImageSources::Edit &edit : sources)
        length += edit.uri.size() - (edit.end - edit.start);
    for (const ImageWidthSuffix &suffix : widths)
        length += suffix.growth();
    // Written in place into a page of its final length.
    QString result(length, Qt::Uninitialized);
    QChar *out = result.data();
    const auto put = [&out](QStringView piece) { out = std::copy(piece.begin(), piece.end(), out); };
    qsizetype copied = 0;
    auto source = sources.begin();
    auto width = widths.begin();
    while (source != sources.end() || width != widths.end()) {
        if (width == widths.end() || (source != sources.end() && source->start < width->start)) {
            put(text.mid(copied, source->start - copied));
            put(source->uri);
            copied = source->end;
            ++source;
        } else {
            put(text.mid(copied, width->start - copied));
            out = width->write(text, out);
            copied = width->end;
            ++width;
        }
    }
    put(text.mid(copied));
    return result;
}

} // namespace

namespace ImageTagWalk {

// Local sources: read by hand rather than with a pattern, the text is read
// once however many unclosed tags it holds. Unlike a browser, the walk looks
// for image tags inside other tags' attributes too (but not inside their
// names: "<a<img" is one tag named "a<img").
//
// Widths: the same as replacing each match of
// (<img\s[^>]*>)\s*\{width=([^}]+)\} in turn. A pattern would read the rest
// of the text again from every "<img" whose ">" or "}" never comes. All
// image tags up to one ">" end there and are followed by the same text, so
// after the first of them the others need no look; once no ">" (or no "}")
// is left, no later tag can match either. A suffix is passed over whole,
// with any tag inside it: the search for widths goes on after it while the
// sources' goes on after the tag, so each has its own next tag, found once
// when both are the same.
QString rewrite(const QString &html, const HtmlImagePasses::LocalImageLookup *lookup, bool widths,
                HtmlImagePasses::PageLimit &limit)
{
    const QStringView text(html);
    std::vector<LocalImageSources::Edit> sourceEdits;
    std::vector<ImageWidthSuffix> widthEdits;
    std::optional<LocalImageSources> sources;
    if (lookup)
        sources.emplace(*lookup, limit, text.size());
    ImageTag sourceTag = lookup ? ImageTag::next(text, 0) : ImageTag();
    ImageTag widthTag = !widths ? ImageTag() : lookup ? sourceTag : ImageTag::next(text, 0);
    while (sourceTag || widthTag) {
        const bool sourceFirst = sourceTag && (!widthTag || sourceTag.open <= widthTag.open);
        ImageTag nextSourceTag = sourceTag;
        if (sourceFirst) {
            sources->add(text, sourceTag, sourceEdits);
            if (sources->gaveUp())
                return html;
            nextSourceTag = ImageTag::next(text, sourceTag.close + 1);
        }
        if (widthTag && (!sourceFirst || widthTag.open == sourceTag.open)) {
            const std::size_t applied = widthEdits.size();
            const qsizetype from = ImageWidthSuffix::read(text, widthTag, widthEdits);
            if (sources && widthEdits.size() > applied)
                sources->grow(widthEdits.back().growth());
            if (from < 0)
                widthTag = ImageTag();
            else if (sourceFirst && from == sourceTag.close + 1)
                widthTag = nextSourceTag;
            else
                widthTag = ImageTag::next(text, from);
        }
        sourceTag = nextSourceTag;
    }
    return withEdits(html, sourceEdits, widthEdits);
}

} // namespace ImageTagWalk
