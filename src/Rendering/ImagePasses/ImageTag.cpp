#include "Rendering/ImagePasses/ImageTag.h"

#include "Rendering/HtmlTag.h"

#include <QtAlgorithms>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether "<img" and HTML white space begin at `p`.
bool imageNameAt(const char16_t *p)
{
    return p[0] == u'<' && p[1] == u'i' && p[2] == u'm' && p[3] == u'g' &&
        HtmlTag::isWhitespace(p[4]);
}

// The "<" of the first image tag at or after `from`; -1 when there is none.
// Where the processor can, eight positions are tested at once: a page
// without images then costs little more than reading it, whatever it holds
// (the image-pass benchmark reads such a page three to four times faster
// this way than one position at a time).
qsizetype nextImageName(QStringView text, qsizetype from)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype open = from;
#if defined(__SSE2__)
    const __m128i lessThan = _mm_set1_epi16(u'<');
    const __m128i i = _mm_set1_epi16(u'i');
    const __m128i m = _mm_set1_epi16(u'm');
    const __m128i g = _mm_set1_epi16(u'g');
    const __m128i space = _mm_set1_epi16(u' ');
    const __m128i tab = _mm_set1_epi16(u'\t');
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    const __m128i formFeed = _mm_set1_epi16(u'\f');
    const __m128i carriageReturn = _mm_set1_epi16(u'\r');
    const auto at = [data](qsizetype offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + offset));
    };
    // Eight positions and the four characters after the last of them.
    for (; open + 12 <= size; open += 8) {
        // Most runs of eight hold no "<i": they are passed over on two loads.
        const __m128i start =
            _mm_and_si128(_mm_cmpeq_epi16(at(open), lessThan), _mm_cmpeq_epi16(at(open + 1), i));
        if (_mm_movemask_epi8(start) == 0)
            continue;
        const __m128i after = at(open + 4);
        const __m128i white = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(after, space), _mm_cmpeq_epi16(after, tab)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(after, lineFeed),
                                      _mm_cmpeq_epi16(after, formFeed)),
                         _mm_cmpeq_epi16(after, carriageReturn)));
        const __m128i name = _mm_and_si128(
            start,
            _mm_and_si128(_mm_cmpeq_epi16(at(open + 2), m), _mm_cmpeq_epi16(at(open + 3), g)));
        // Two bits per position.
        unsigned found = unsigned(_mm_movemask_epi8(_mm_and_si128(name, white)));
        while (found) {
            const qsizetype candidate = open + qCountTrailingZeroBits(found) / 2;
            if (!HtmlTag::isInsideName(text, candidate))
                return candidate;
            found &= found - 1;
            found &= found - 1;
        }
    }
#endif
    for (; open + ImageTag::nameLength < size; ++open) {
        if (imageNameAt(data + open) && !HtmlTag::isInsideName(text, open))
            return open;
    }
    return -1;
}

} // namespace

ImageTag ImageTag::next(QStringView text, qsizetype from)
{
    const qsizetype open = nextImageName(text, from);
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf(u'>', open + nameLength + 1);
    if (close < 0)
        return {};
    return {open, close};
}
