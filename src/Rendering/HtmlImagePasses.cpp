#include "Rendering/HtmlImagePasses.h"

#include "Platform/ImageExtensions.h"
#include "Platform/RegularFile.h"
#include "Platform/StrictUtf8.h"
#include "Rendering/HtmlTag.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include <QHash>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

constexpr qsizetype uuidLength = 36;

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

// Decodes %XX escapes; nothing when an escape is malformed or the bytes are
// not UTF-8.
std::optional<QString> removingPercentEncoding(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) != '%') {
            out.append(in.at(i));
            continue;
        }
        if (i + 2 >= in.size() || !isHexDigit(QChar(in.at(i + 1))) ||
            !isHexDigit(QChar(in.at(i + 2))))
            return std::nullopt;
        out.append(char(QByteArray::fromHex(in.mid(i + 1, 2)).at(0)));
        i += 2;
    }
    return StrictUtf8::decode(out);
}

// The extension of the last path component, without the dot; empty when
// the name has none (or is only a leading dot and a name).
QStringView pathExtension(QStringView path)
{
    qsizetype dot = -1;
    for (qsizetype i = path.size() - 1; i >= 0 && path[i] != u'/'; --i) {
        if (path[i] == u'.') {
            dot = i;
            break;
        }
    }
    // A dot that starts the name starts no extension.
    if (dot <= 0 || path[dot - 1] == u'/')
        return QStringView();
    return path.mid(dot + 1);
}

// The MIME type of an image's extension in any case; nothing for one that
// is not an image's. Extensions are short: a longer one is none of them.
std::optional<QString> imageMimeType(QStringView extension)
{
    constexpr qsizetype longest = 8;
    if (extension.size() > longest)
        return std::nullopt;
    char16_t lower[longest];
    for (qsizetype k = 0; k < extension.size(); ++k) {
        const char16_t c = extension[k].unicode();
        lower[k] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    return ImageExtensions::mimeType(QStringView(lower, extension.size()));
}

// The bytes of a regular file of at most maxEmbeddedImageBytes.
std::optional<QByteArray> readSmallRegularFile(const QString &path)
{
    RegularFile::Contents contents =
        RegularFile::read(path, HtmlImagePasses::maxEmbeddedImageBytes);
    if (!contents.ok())
        return std::nullopt;
    return std::move(contents.bytes);
}

// A double-quoted src value that is an absolute path: [pathStart, pathEnd).
struct LocalImageSource
{
    qsizetype pathStart = -1;
    qsizetype pathEnd = -1;
};

// The first position at or after `from` where `sequence` (one to four
// characters) begins and ends before `end`; -1 when there is none. Where
// the processor can, eight positions are tested at once.
qsizetype findSequence(QStringView text, qsizetype from, qsizetype end, QStringView sequence)
{
    const char16_t *data = text.utf16();
    const qsizetype length = sequence.size();
    qsizetype at = from;
#if defined(__SSE2__)
    __m128i wanted[4];
    for (qsizetype k = 0; k < length; ++k)
        wanted[k] = _mm_set1_epi16(short(sequence[k].unicode()));
    for (; at + 7 + length <= end; at += 8) {
        __m128i all = _mm_cmpeq_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at)), wanted[0]);
        // Most runs of eight hold no first character: passed over on one load.
        if (_mm_movemask_epi8(all) == 0)
            continue;
        for (qsizetype k = 1; k < length; ++k)
            all = _mm_and_si128(
                all, _mm_cmpeq_epi16(
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + k)),
                         wanted[k]));
        if (const unsigned found = unsigned(_mm_movemask_epi8(all)))
            return at + qCountTrailingZeroBits(found) / 2;
    }
#endif
    for (; at + length <= end; ++at) {
        if (QStringView(data + at, length) == sequence)
            return at;
    }
    return -1;
}

// The last `src\s*=\s*"/…"` in the attributes [from, close) of an img tag
// whose path holds at least one character after the "/" and no quote (the
// last, as a pattern with a greedy start would find). A path runs from a
// quote to the next one, so the last source is the last pair of neighbouring
// quotes whose first follows "src=" and leads a "/" and one more character:
// looked for from the tag's end, each character looked at no more than twice.
LocalImageSource lastLocalSource(QStringView text, qsizetype from, qsizetype close)
{
    const char16_t *data = text.utf16();
    const auto skipWhitespaceBack = [&](qsizetype i) {
        while (i >= from && HtmlTag::isWhitespace(data[i]))
            --i;
        return i;
    };
    qsizetype nextQuote = -1;
    // Whether the quote at `quote` opens the source; the next one closes it.
    const auto opensSource = [&](qsizetype quote) {
        if (nextQuote <= quote + 2 || data[quote + 1] != u'/')
            return false;
        qsizetype i = skipWhitespaceBack(quote - 1);
        if (i < from || data[i] != u'=')
            return false;
        i = skipWhitespaceBack(i - 1);
        return i - 2 >= from && data[i - 2] == u's' && data[i - 1] == u'r' && data[i] == u'c';
    };
    qsizetype at = close;
#if defined(__SSE2__)
    // Eight positions at a time, the quotes among them taken from the last.
    const __m128i quoteMark = _mm_set1_epi16(u'"');
    for (; at - 8 >= from; at -= 8) {
        unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at - 8)), quoteMark)));
        while (quotes) {
            const int high = 31 - qCountLeadingZeroBits(quotes);
            const qsizetype quote = at - 8 + high / 2;
            if (opensSource(quote))
                return {quote + 1, nextQuote};
            nextQuote = quote;
            quotes &= ~(3u << (high - 1));
        }
    }
#endif
    while (--at >= from) {
        if (data[at] != u'"')
            continue;
        if (opensSource(at))
            return {at + 1, nextQuote};
        nextQuote = at;
    }
    return {};
}

// Whether "<img" and HTML white space begin at `p`.
bool imageNameAt(const char16_t *p)
{
    return p[0] == u'<' && p[1] == u'i' && p[2] == u'm' && p[3] == u'g' &&
        HtmlTag::isWhitespace(p[4]);
}

// The "<" of the first image tag with attributes ("<img" and HTML white
// space, the only tags the passes change) at or after `from`, as a walk over
// the text's tags finds it: an "<img" inside another tag's name starts none.
// Where the processor can, eight positions are tested at once, so a page
// costs little more than reading it whatever it holds; behind each "<img"
// found, the name before it is looked at back to the last tag at most.
qsizetype nextImageTag(QStringView text, qsizetype from)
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
    for (; open + 4 < size; ++open) {
        if (imageNameAt(data + open) && !HtmlTag::isInsideName(text, open))
            return open;
    }
    return -1;
}

constexpr qsizetype imageNameLength = 4; // "<img"

// The first ">" at or after `from`; -1 when there is none.
qsizetype tagEnd(QStringView text, qsizetype from)
{
    return findSequence(text, from, text.size(), u">");
}

// A number with an optional CSS length unit or "%": digits with an
// optional fraction, or a fraction alone; nothing else, so the width cannot
// add to the style it goes into.
bool isAcceptedWidth(QStringView width)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    const qsizetype size = width.size();
    while (i < size && isDigit(width[i]))
        ++i;
    const bool whole = i > 0;
    if (i < size && width[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < size && isDigit(width[i]))
            ++i;
        if (i == fractionStart)
            return false;
    } else if (!whole) {
        return false;
    }
    const QStringView unit = width.mid(i);
    if (unit.isEmpty())
        return true;
    static constexpr QStringView units[] = {u"%",  u"px", u"em", u"rem", u"ex", u"ch",
                                            u"vw", u"vh", u"vmin", u"vmax", u"cm", u"mm",
                                            u"in", u"pt", u"pc",   u"q"};
    for (const QStringView known : units) {
        if (unit.size() == known.size() && unit.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An image tag with attributes: its "<" and its first ">"; -1 for none.
struct ImageTag
{
    qsizetype open = -1;
    qsizetype close = -1;

    explicit operator bool() const { return open >= 0; }
};

// The first image tag at or after `from`; none when there is none or when
// it never ends (then no later tag ends either).
ImageTag nextClosedImageTag(QStringView text, qsizetype from)
{
    const qsizetype open = nextImageTag(text, from);
    if (open < 0)
        return {};
    const qsizetype close = tagEnd(text, open + imageNameLength + 1);
    if (close < 0)
        return {};
    return {open, close};
}

// A local source to embed: the path [start, end) becomes the URI.
struct SourceEdit
{
    qsizetype start;
    qsizetype end;
    QString uri;
};

// Finds the local sources of image tags to embed. Each path is looked up
// once, however many tags name it, and the tags share its URI; a source
// whose URI would take the page past the limit stays as written. The page
// only grows from tag to tag, so a URI that does not fit once never fits,
// and is dropped at once rather than kept for the tags after.
class SourceEmbedder
{
public:
    SourceEmbedder(const HtmlImagePasses::LocalImageLookup &lookup,
                   HtmlImagePasses::PageLimit &limit, qsizetype pageLength)
        : m_lookup(lookup)
        , m_limit(limit)
        , m_pageLength(pageLength)
    {
    }

    // Adds the data URI for the tag's local source to `edits`, when it has
    // one the lookup finds and the page has room for.
    void add(QStringView text, const ImageTag &tag, std::vector<SourceEdit> &edits);
    // The page grows by `length` elsewhere (a width applied).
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

void SourceEmbedder::add(QStringView text, const ImageTag &tag, std::vector<SourceEdit> &edits)
{
    const LocalImageSource source =
        lastLocalSource(text, tag.open + imageNameLength + 1, tag.close);
    if (source.pathStart < 0)
        return;
    const QStringView written = text.mid(source.pathStart, source.pathEnd - source.pathStart);
    if (std::find(written.begin(), written.end(), u'%') != written.end()) {
        m_path = removingPercentEncoding(written.toString()).value_or(written.toString());
    } else {
        m_path.resize(written.size());
        std::copy(written.begin(), written.end(), m_path.data());
    }
    auto uri = m_uris.find(m_path);
    if (uri == m_uris.end()) {
        std::optional<QString> found;
        // The system reads a path only up to a NUL, so "/key%00.png" would
        // open "/key" while passing the extension check.
        if (!m_path.contains(QChar(0))) {
            if (const std::optional<QString> mimeType = imageMimeType(pathExtension(m_path)))
                found = m_lookup(m_path, *mimeType);
        }
        uri = m_uris.insert(m_path, std::move(found));
    }
    if (!*uri)
        return;
    const qsizetype growth = (*uri)->size() - written.size();
    if (growth > m_limit.maxLength - m_pageLength) {
        m_limit.leftOut = true;
        *uri = std::nullopt;
        return;
    }
    m_pageLength += growth;
    edits.push_back({source.pathStart, source.pathEnd, **uri});
}

// A width suffix to apply: the tag's text is kept up to `start`, the style
// with the width [widthStart, widthEnd) follows, and the text goes on at
// `end`, past the suffix.
struct WidthEdit
{
    qsizetype start;
    qsizetype end;
    qsizetype widthStart;
    qsizetype widthEnd;
    bool selfClosing;
};

// Where the search for the next width suffix goes on, -1 once no suffix can
// follow; an accepted suffix is added to `edits`.
qsizetype readWidthSuffix(QStringView text, const ImageTag &tag, std::vector<WidthEdit> &edits)
{
    static constexpr QStringView suffix = u"{width=";
    const qsizetype size = text.size();
    qsizetype widthStart = tag.close + 1;
    while (widthStart < size && text[widthStart].isSpace())
        ++widthStart;
    if (size - widthStart < suffix.size() ||
        !std::equal(suffix.begin(), suffix.end(), text.begin() + widthStart))
        return tag.close + 1;
    widthStart += suffix.size();
    const qsizetype widthEnd = text.indexOf(u'}', widthStart);
    if (widthEnd < 0)
        return -1;
    if (widthEnd == widthStart)
        return tag.close + 1;
    if (isAcceptedWidth(text.mid(widthStart, widthEnd - widthStart))) {
        // A self-closing tag keeps its "/>" at the end, so the page stays
        // well-formed where it is read as XHTML.
        qsizetype kept = tag.close;
        const bool selfClosing = text[kept - 1] == u'/';
        if (selfClosing) {
            --kept;
            while (text[kept - 1] == u' ')
                --kept;
        }
        edits.push_back({kept, widthEnd + 1, widthStart, widthEnd, selfClosing});
    }
    return widthEnd + 1;
}

constexpr QStringView widthStyleStart = u" style=\"width:";
constexpr QStringView widthStyleEnd = u";\"";
constexpr QStringView selfClosingTagEnd = u" />";
constexpr QStringView tagEndMark = u">";

// How much longer the page is for the edit.
qsizetype growth(const WidthEdit &edit)
{
    return widthStyleStart.size() + edit.widthEnd - edit.widthStart + widthStyleEnd.size() +
        (edit.selfClosing ? selfClosingTagEnd : tagEndMark).size() - (edit.end - edit.start);
}

// The page with its edits made, each list in the order of the text and no
// two edits overlapping; the page itself when there are none.
QString withEdits(const QString &html, const std::vector<SourceEdit> &sources,
                  const std::vector<WidthEdit> &widths)
{
    if (sources.empty() && widths.empty())
        return html;
    const QStringView text(html);
    qsizetype length = text.size();
    for (const SourceEdit &edit : sources)
        length += edit.uri.size() - (edit.end - edit.start);
    for (const WidthEdit &edit : widths)
        length += growth(edit);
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
            put(widthStyleStart);
            put(text.mid(width->widthStart, width->widthEnd - width->widthStart));
            put(widthStyleEnd);
            put(width->selfClosing ? selfClosingTagEnd : tagEndMark);
            copied = width->end;
            ++width;
        }
    }
    put(text.mid(copied));
    return result;
}

// Embeds local sources (with a lookup) and applies width suffixes (with
// `widths`) in one walk over the image tags, the same as the two passes one
// after the other (a data URI holds no ">" or "}", so embedding one changes
// no tag's end or suffix).
//
// Local sources: read by hand rather than with a pattern, an img tag reaches
// only to its first ">", so a source whose quote never closes is no source,
// an unclosed tag cannot swallow the tags after it, and the text is read
// once however many unclosed tags it holds. Unlike a browser, the walk
// looks for image tags inside other tags' attributes too (but not inside
// their names: "<a<img" is one tag named "a<img").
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
QString rewriteImageTags(const QString &html, const HtmlImagePasses::LocalImageLookup *lookup,
                         bool widths, HtmlImagePasses::PageLimit *limit)
{
    const QStringView text(html);
    std::vector<SourceEdit> sourceEdits;
    std::vector<WidthEdit> widthEdits;
    HtmlImagePasses::PageLimit ownLimit;
    std::optional<SourceEmbedder> embedder;
    if (lookup)
        embedder.emplace(*lookup, limit ? *limit : ownLimit, text.size());
    ImageTag sourceTag = lookup ? nextClosedImageTag(text, 0) : ImageTag();
    ImageTag widthTag = !widths ? ImageTag() : lookup ? sourceTag : nextClosedImageTag(text, 0);
    while (sourceTag || widthTag) {
        const bool sourceFirst = sourceTag && (!widthTag || sourceTag.open <= widthTag.open);
        ImageTag nextSourceTag = sourceTag;
        if (sourceFirst) {
            embedder->add(text, sourceTag, sourceEdits);
            if (embedder->gaveUp())
                return html;
            nextSourceTag = nextClosedImageTag(text, sourceTag.close + 1);
        }
        if (widthTag && (!sourceFirst || widthTag.open == sourceTag.open)) {
            const std::size_t applied = widthEdits.size();
            const qsizetype from = readWidthSuffix(text, widthTag, widthEdits);
            if (embedder && widthEdits.size() > applied)
                embedder->grow(growth(widthEdits.back()));
            if (from < 0)
                widthTag = ImageTag();
            else if (sourceFirst && from == sourceTag.close + 1)
                widthTag = nextSourceTag;
            else
                widthTag = nextClosedImageTag(text, from);
        }
        sourceTag = nextSourceTag;
    }
    return withEdits(html, sourceEdits, widthEdits);
}

} // namespace

namespace HtmlImagePasses {

QString resolveAttachmentURIs(const QString &html, const AttachmentURILookup &uriFor,
                              PageLimit *limit)
{
    // The same as replacing each match of attachment://([0-9A-Fa-f\-]{36})
    // in turn, read by hand: "atta" is looked for eight positions at a time,
    // and the rest checked where it is found.
    static constexpr QStringView scheme = u"attachment://";
    const auto isIdCharacter = [](QChar c) { return c == u'-' || isHexDigit(c); };
    const QStringView text(html);
    const qsizetype size = text.size();
    // One look-up per attachment, however often the page refers to it. The
    // page only grows, so a URI that does not fit once never fits, and is
    // dropped at once.
    QHash<QUuid, std::optional<QString>> uris;
    PageLimit ownLimit;
    PageLimit &pageLimit = limit ? *limit : ownLimit;
    qsizetype pageLength = size;
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = findSequence(text, from, size, scheme.first(4));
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
        auto cached = uris.constFind(*id);
        if (cached == uris.constEnd())
            cached = uris.insert(*id, uriFor(*id));
        if (!*cached)
            continue;
        const qsizetype growth = (*cached)->size() - (end - start);
        if (growth > pageLimit.maxLength - pageLength) {
            pageLimit.leftOut = true;
            if (pageLimit.wholePageOnly)
                return html;
            uris[*id] = std::nullopt;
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

AttachmentURILookup attachmentURIs(AttachmentLookup lookup)
{
    return [lookup = std::move(lookup)](const QUuid &id) -> std::optional<QString> {
        try {
            if (const std::optional<Attachment> attachment = lookup(id))
                return dataUri(attachment->mimeType, attachment->data);
        } catch (const std::exception &) {
            // A failed look-up leaves the reference, like a missing one.
        }
        return std::nullopt;
    };
}

QString resolveAttachmentImages(const QString &html, const AttachmentLookup &lookup)
{
    return resolveAttachmentURIs(html, attachmentURIs(lookup));
}

QString resolveAttachmentImages(const QString &html, SqliteConnection &context)
{
    const AttachmentRepository repository(context);
    return resolveAttachmentImages(html,
                                   [&repository](const QUuid &id) { return repository.fetch(id); });
}

QString embedLocalImages(const QString &html)
{
    return embedLocalImages(html, [](const QString &path, const QString &mimeType) {
        const std::optional<QByteArray> bytes = readSmallRegularFile(path);
        return bytes ? std::optional<QString>(dataUri(mimeType, *bytes)) : std::nullopt;
    });
}


QString embedLocalImages(const QString &html, const LocalImageLookup &lookup, PageLimit *limit)
{
    return rewriteImageTags(html, &lookup, false, limit);
}

QString applyImageWidths(const QString &html)
{
    return rewriteImageTags(html, nullptr, true, nullptr);
}

QString embedLocalImagesAndApplyWidths(const QString &html, const LocalImageLookup &lookup,
                                       PageLimit *limit)
{
    return rewriteImageTags(html, &lookup, true, limit);
}

std::optional<QByteArray> readLocalImageFile(const QString &path)
{
    return readSmallRegularFile(path);
}

QString dataUri(const QString &mimeType, const QByteArray &bytes)
{
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") +
        QString::fromLatin1(bytes.toBase64());
}

QString imageMIMEType(const QString &extension)
{
    return ImageExtensions::mimeType(extension).value_or(QStringLiteral("image/png"));
}

} // namespace HtmlImagePasses
