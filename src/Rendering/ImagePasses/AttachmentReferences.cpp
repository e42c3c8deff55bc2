#include "Rendering/ImagePasses/AttachmentReferences.h"

#include <QHash>
#include <QtAlgorithms>

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

constexpr QStringView scheme = u"attachment://";
constexpr qsizetype uuidLength = 36;

// The first "atta" at or after `from`; -1 when there is none. Where the
// processor can, eight positions are tested at once: on a page with a
// reference every line, the image-pass benchmark finds the references half
// again as fast this way as with the library's string search (which wins
// only where "atta" starts no reference).
qsizetype nextSchemeStart(QStringView text, qsizetype from)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = from;
#if defined(__SSE2__)
    const auto load = [data](qsizetype offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + offset));
    };
    const __m128i a = _mm_set1_epi16(u'a');
    const __m128i t = _mm_set1_epi16(u't');
    // Eight positions and the three characters after the last of them.
    for (; at + 11 <= size; at += 8) {
        __m128i all = _mm_cmpeq_epi16(load(at), a);
        // Most runs of eight hold no "a": passed over on one load.
        if (_mm_movemask_epi8(all) == 0)
            continue;
        all = _mm_and_si128(all, _mm_cmpeq_epi16(load(at + 1), t));
        all = _mm_and_si128(all, _mm_cmpeq_epi16(load(at + 2), t));
        all = _mm_and_si128(all, _mm_cmpeq_epi16(load(at + 3), a));
        if (const unsigned found = unsigned(_mm_movemask_epi8(all)))
            return at + qCountTrailingZeroBits(found) / 2;
    }
#endif
    for (; at + 4 <= size; ++at) {
        if (data[at] == u'a' && data[at + 1] == u't' && data[at + 2] == u't' &&
            data[at + 3] == u'a')
            return at;
    }
    return -1;
}

// The UUID written in the canonical 8-4-4-4-12 form, either case, in the 36
// characters at `text`. Every character is read whatever the ones before
// it hold, so the work is the same for every reference.
std::optional<QUuid> readCanonicalUuid(const char16_t *text)
{
    // The value of each ASCII hexadecimal digit; 16 for any other character.
    static constexpr auto digits = [] {
        std::array<quint8, 128> values{};
        for (int c = 0; c < 128; ++c)
            values[c] = quint8(c >= '0' && c <= '9'   ? c - '0'
                                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : 16);
        return values;
    }();
    static constexpr int positions[32] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11,
                                          12, 14, 15, 16, 17, 19, 20, 21, 22, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    quint64 high = 0;
    quint64 low = 0;
    unsigned invalid = 0;
    for (int k = 0; k < 32; ++k) {
        const unsigned digit = digits[std::min<char16_t>(text[positions[k]], 127)];
        invalid |= digit & 16;
        quint64 &half = k < 16 ? high : low;
        half = half << 4 | (digit & 15);
    }
    invalid |= unsigned(text[8] != u'-') | unsigned(text[13] != u'-') |
        unsigned(text[18] != u'-') | unsigned(text[23] != u'-');
    if (invalid)
        return std::nullopt;
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), uchar(low >> 56),
                 uchar(low >> 48), uchar(low >> 40), uchar(low >> 32), uchar(low >> 24),
                 uchar(low >> 16), uchar(low >> 8), uchar(low));
}

} // namespace

namespace AttachmentReferences {

QString resolve(const QString &html, const HtmlImagePasses::AttachmentURILookup &uriFor,
                HtmlImagePasses::PageLimit &limit)
{
    // The same as replacing each match of attachment://([0-9A-Fa-f\-]{36})
    // in turn, read by hand: "atta" is looked for, and the rest checked
    // where it is found.
    const auto isIdCharacter = [](QChar c) { return c == u'-' || isHexDigit(c); };
    const QStringView text(html);
    const qsizetype size = text.size();
    // One look-up per attachment, however often the page refers to it. The
    // page only grows, so a URI that does not fit once never fits, and is
    // dropped at once.
    QHash<QUuid, std::optional<QString>> uris;
    qsizetype pageLength = size;
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = nextSchemeStart(text, from);
        if (start < 0)
            break;
        const qsizetype idStart = start + scheme.size();
        const qsizetype end = idStart + uuidLength;
        if (end > size ||
            !std::equal(scheme.begin() + 4, scheme.end(), text.begin() + start + 4)) {
            from = start + 1;
            continue;
        }
        const std::optional<QUuid> id = readCanonicalUuid(text.utf16() + idStart);
        if (!id) {
            // Thirty-six characters a UUID is written with make a reference
            // that finds nothing; anything else is no reference at all.
            from = std::all_of(text.begin() + idStart, text.begin() + end, isIdCharacter)
                ? end
                : start + 1;
            continue;
        }
        from = end;
        auto cached = uris.find(*id);
        if (cached == uris.end())
            cached = uris.insert(*id, uriFor(*id));
        if (!*cached)
            continue;
        const qsizetype growth = (*cached)->size() - (end - start);
        if (growth > limit.maxLength - pageLength) {
            limit.leftOut = true;
            if (limit.wholePageOnly)
                return html;
            *cached = std::nullopt;
            continue;
        }
        pageLength += growth;
        if (result.isEmpty())
            result.reserve(size + (*cached)->size());
        result += text.mid(copied, start - copied);
        result += **cached;
        copied = end;
    }
    if (copied == 0)
        return html;
    result += text.mid(copied);
    return result;
}

} // namespace AttachmentReferences
