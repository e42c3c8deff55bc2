#include "Rendering/ImagePasses/LocalImageSources.h"

#include "Platform/ImageExtensions.h"
#include "Platform/StrictUtf8.h"
#include "Rendering/HtmlTag.h"

#include <algorithm>

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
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
        if (i + 2 >= in.size() || !isHexDigit(in.at(i + 1)) || !isHexDigit(in.at(i + 2)))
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

// A double-quoted src value that is an absolute path: [pathStart, pathEnd).
struct LocalImageSource
{
    qsizetype pathStart = -1;
    qsizetype pathEnd = -1;
};

// The last `src\s*=\s*"/…"` in the attributes [from, close) of an img tag
// whose path holds at least one character after the "/" and no quote (the
// last, as a pattern with a greedy start would find). A path runs from a
// quote to the next one, so the last source is the last pair of neighbouring
// quotes whose first follows "src=" and leads a "/" and one more character:
// looked for from the tag's end, each character looked at no more than twice.
// One at a time: a tag's attributes are short, and even in a tag of a
// megabyte, testing eight positions at once saved too little to measure.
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
    while (--at >= from) {
        if (data[at] != u'"')
            continue;
        if (opensSource(at))
            return {at + 1, nextQuote};
        nextQuote = at;
    }
    return {};
}

} // namespace

LocalImageSources::LocalImageSources(const HtmlImagePasses::LocalImageLookup &lookup,
                                     HtmlImagePasses::PageLimit &limit, qsizetype pageLength)
    : m_lookup(lookup)
    , m_limit(limit)
    , m_pageLength(pageLength)
{
}

void LocalImageSources::add(QStringView text, const ImageTag &tag, std::vector<Edit> &edits)
{
    const LocalImageSource source = lastLocalSource(text, tag.attributesStart(), tag.close);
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
