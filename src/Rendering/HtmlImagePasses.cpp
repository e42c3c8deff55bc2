#include "Rendering/HtmlImagePasses.h"

#include "Platform/ImageExtensions.h"
#include "Platform/RegularFile.h"
#include "Platform/StrictUtf8.h"
#include "Rendering/HtmlTag.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include <QHash>
#include <QtAlgorithms>

#include <algorithm>
#include <exception>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A UUID in the canonical 8-4-4-4-12 form, either case.
std::optional<QUuid> parseCanonicalUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text.at(i) != u'-' : !isHexDigit(text.at(i)))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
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
    const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return QStringView();
    return name.mid(dot + 1);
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

// The first position at or after `from` where `sequence` (two to four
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
    for (qsizetype quote = close - 1; quote >= from; --quote) {
        if (data[quote] != u'"')
            continue;
        if (nextQuote > quote + 2 && data[quote + 1] == u'/') {
            qsizetype i = skipWhitespaceBack(quote - 1);
            if (i >= from && data[i] == u'=') {
                i = skipWhitespaceBack(i - 1);
                if (i - 2 >= from && data[i - 2] == u's' && data[i - 1] == u'r' &&
                    data[i] == u'c')
                    return {quote + 1, nextQuote};
            }
        }
        nextQuote = quote;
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
        const __m128i after = at(open + 4);
        const __m128i white = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(after, space), _mm_cmpeq_epi16(after, tab)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(after, lineFeed),
                                      _mm_cmpeq_epi16(after, formFeed)),
                         _mm_cmpeq_epi16(after, carriageReturn)));
        const __m128i name = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi16(at(open), lessThan), _mm_cmpeq_epi16(at(open + 1), i)),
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

// The first ">" at or after `from`; -1 when there is none. Most image tags
// are short: their end is looked for in place before the long search.
qsizetype tagEnd(QStringView text, qsizetype from)
{
    const qsizetype near = std::min(text.size(), from + 32);
    for (qsizetype i = from; i < near; ++i) {
        if (text[i] == u'>')
            return i;
    }
    return near < text.size() ? text.indexOf(u'>', near) : -1;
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
    for (const char16_t *known : {u"%", u"px", u"em", u"rem", u"ex", u"ch", u"vw", u"vh", u"vmin",
                                  u"vmax", u"cm", u"mm", u"in", u"pt", u"pc", u"q"}) {
        if (unit.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

namespace HtmlImagePasses {

QString resolveAttachmentURIs(const QString &html, const AttachmentURILookup &uriFor)
{
    // The same as replacing each match of attachment://([0-9A-Fa-f\-]{36})
    // in turn, read by hand: "atta" is looked for eight positions at a time,
    // and the rest checked where it is found.
    static constexpr QStringView scheme = u"attachment://";
    constexpr qsizetype idLength = 36;
    const auto isIdCharacter = [](QChar c) { return c == u'-' || isHexDigit(c); };
    const QStringView text(html);
    const qsizetype size = text.size();
    // One look-up per attachment, however often the page refers to it.
    QHash<QUuid, std::optional<QString>> uris;
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = findSequence(text, from, size, scheme.first(4));
        if (start < 0)
            break;
        const qsizetype idStart = start + scheme.size();
        const qsizetype end = idStart + idLength;
        if (end > size || !text.mid(start).startsWith(scheme) ||
            !std::all_of(text.begin() + idStart, text.begin() + end, isIdCharacter)) {
            from = start + 1;
            continue;
        }
        from = end;
        const std::optional<QUuid> id = parseCanonicalUuid(text.mid(idStart, idLength));
        if (!id)
            continue;
        auto cached = uris.constFind(*id);
        if (cached == uris.constEnd())
            cached = uris.insert(*id, uriFor(*id));
        if (!*cached)
            continue;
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

QString embedLocalImages(const QString &html, const LocalImageLookup &lookup)
{
    // Read by hand rather than with a pattern: an img tag reaches only to its
    // first ">", so a source whose quote never closes is no source, an
    // unclosed tag cannot swallow the tags after it, and the text is read
    // once however many unclosed tags it holds. Unlike a browser, this pass
    // looks for image tags inside other tags' attributes too (but not inside
    // their names: "<a<img" is one tag named "a<img").
    const QStringView text(html);
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = nextImageTag(text, from);
        if (open < 0)
            break;
        const qsizetype nameEnd = open + imageNameLength;
        const qsizetype close = tagEnd(text, nameEnd + 1);
        if (close < 0)
            break; // no later tag closes either
        from = close + 1;
        const LocalImageSource source = lastLocalSource(text, nameEnd + 1, close);
        if (source.pathStart < 0)
            continue;
        const QString written =
            text.mid(source.pathStart, source.pathEnd - source.pathStart).toString();
        const QString path = written.contains(u'%')
            ? removingPercentEncoding(written).value_or(written)
            : written;
        // The system reads a path only up to a NUL, so "/key%00.png" would
        // open "/key" while passing the extension check.
        if (path.contains(QChar(0)))
            continue;
        const std::optional<QString> mimeType =
            ImageExtensions::mimeType(pathExtension(path).toString().toLower());
        if (!mimeType)
            continue;
        const std::optional<QString> uri = lookup(path, *mimeType);
        if (!uri)
            continue;
        result += text.mid(copied, source.pathStart - copied);
        result += *uri;
        copied = source.pathEnd;
    }
    if (copied == 0)
        return html;
    result += text.mid(copied);
    return result;
}

QString applyImageWidths(const QString &html)
{
    // The same as replacing each match of (<img\s[^>]*>)\s*\{width=([^}]+)\}
    // in turn, read by hand in one pass: a pattern would read the rest of
    // the text again from every "<img" whose ">" or "}" never comes. All
    // image tags up to one ">" end there and are followed by the same text,
    // so after the first of them the others need no look; and once no ">"
    // (or no "}") is left, no later tag can match either.
    const QStringView text(html);
    const qsizetype size = text.size();
    static const QStringView suffix = u"{width=";
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = nextImageTag(text, from);
        if (open < 0)
            break;
        const qsizetype close = tagEnd(text, open + imageNameLength + 1);
        if (close < 0)
            break;
        from = close + 1;
        qsizetype widthStart = close + 1;
        while (widthStart < size && text[widthStart].isSpace())
            ++widthStart;
        if (text.mid(widthStart, suffix.size()) != suffix)
            continue;
        widthStart += suffix.size();
        const qsizetype widthEnd = text.indexOf(u'}', widthStart);
        if (widthEnd < 0)
            break;
        if (widthEnd == widthStart)
            continue;
        from = widthEnd + 1;
        const QStringView width = text.mid(widthStart, widthEnd - widthStart);
        if (!isAcceptedWidth(width))
            continue;
        QStringView tagText = text.mid(open, close - open); // without its ">"
        // A self-closing tag keeps its "/>" at the end, so the page stays
        // well-formed where it is read as XHTML.
        const bool selfClosing = tagText.endsWith(u'/');
        if (selfClosing) {
            tagText.chop(1);
            while (tagText.endsWith(u' '))
                tagText.chop(1);
        }
        if (result.isEmpty())
            result.reserve(size + size / 8 + 64);
        result += text.mid(copied, open - copied);
        result += tagText;
        result += u" style=\"width:";
        result += width;
        result += u";\"";
        result += selfClosing ? QStringView(u" />") : QStringView(u">");
        copied = from;
    }
    if (copied == 0)
        return html;
    result += text.mid(copied);
    return result;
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
