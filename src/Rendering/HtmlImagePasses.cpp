#include "Rendering/HtmlImagePasses.h"

#include "Platform/ImageExtensions.h"
#include "Platform/RegularFile.h"
#include "Platform/StrictUtf8.h"
#include "Rendering/HtmlTag.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include <QHash>
#include <QRegularExpression>

#include <exception>
#include <utility>

namespace {

// Rebuilds the text with each match replaced by what `replacement` gives
// for it; a match for which it gives nothing stays. Matches do not overlap,
// so one forward pass gives the same text as replacing from the last match
// to the first, and every group is read from the unchanged input.
template <typename Replacement>
QString replaceMatches(const QString &html, const QRegularExpression &pattern,
                       Replacement replacement)
{
    if (!pattern.isValid())
        return html;
    QString result;
    qsizetype copiedUpTo = 0;
    bool changed = false;
    QRegularExpressionMatchIterator it = pattern.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<QString> replaced = replacement(match);
        if (!replaced)
            continue;
        if (!changed)
            result.reserve(html.size() + replaced->size());
        result += QStringView(html).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        result += *replaced;
        copiedUpTo = match.capturedEnd();
        changed = true;
    }
    if (!changed)
        return html;
    result += QStringView(html).mid(copiedUpTo);
    return result;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A UUID in the canonical 8-4-4-4-12 form, either case.
std::optional<QUuid> parseCanonicalUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text.at(i) != u'-' : !isHexDigit(text.at(i)))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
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
QString pathExtension(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return QString();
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

// The last `src\s*=\s*"/…"` in the attributes [from, close) of an img tag
// whose path holds at least one character after the "/" and no quote (the
// last, as a pattern with a greedy start would find). Each character is
// looked at no more than twice.
LocalImageSource lastLocalSource(QStringView text, qsizetype from, qsizetype close)
{
    LocalImageSource found;
    qsizetype at = from;
    while (true) {
        const qsizetype src = text.indexOf(u"src", at);
        if (src < 0 || src + 3 > close)
            return found;
        at = src + 3;
        qsizetype i = src + 3;
        while (i < close && HtmlTag::isWhitespace(text[i]))
            ++i;
        if (i >= close || text[i] != u'=')
            continue;
        ++i;
        while (i < close && HtmlTag::isWhitespace(text[i]))
            ++i;
        if (i + 1 >= close || text[i] != u'"' || text[i + 1] != u'/')
            continue;
        const qsizetype pathStart = i + 1;
        qsizetype end = pathStart + 1;
        while (end < close && text[end] != u'"')
            ++end;
        if (end >= close)
            return found; // no quote left, so no later source either
        if (end > pathStart + 1)
            found = {pathStart, end};
    }
}

// "<img" and HTML white space: an image tag that may have attributes, the
// only kind of tag the passes change.
bool isImageTagWithAttributes(QStringView text, const HtmlTag &tag)
{
    return !tag.closing && tag.name(text) == u"img" && tag.nameEnd < text.size() &&
        HtmlTag::isWhitespace(text[tag.nameEnd]);
}

bool isAcceptedWidth(const QString &width)
{
    // Anchored on the whole text: "$" alone would also let a trailing line
    // break through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(
            "(?:\\d+(?:\\.\\d+)?|\\.\\d+)(?:%|px|em|rem|ex|ch|vw|vh|vmin|vmax|cm|mm|in|pt|pc|q)?")),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(width).hasMatch();
}

} // namespace

namespace HtmlImagePasses {

QString resolveAttachmentURIs(const QString &html, const AttachmentURILookup &uriFor)
{
    static const QRegularExpression pattern(QStringLiteral("attachment://([0-9A-Fa-f\\-]{36})"));

    // One look-up per attachment, however often the page refers to it.
    QHash<QUuid, std::optional<QString>> uris;
    return replaceMatches(html, pattern,
                          [&](const QRegularExpressionMatch &match) -> std::optional<QString> {
                              const std::optional<QUuid> id = parseCanonicalUuid(match.captured(1));
                              if (!id)
                                  return std::nullopt;
                              auto cached = uris.constFind(*id);
                              if (cached != uris.constEnd())
                                  return *cached;
                              const std::optional<QString> uri = uriFor(*id);
                              uris.insert(*id, uri);
                              return uri;
                          });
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
    while (const std::optional<HtmlTag> tag = HtmlTag::find(text, from)) {
        from = tag->nameEnd;
        if (!isImageTagWithAttributes(text, *tag))
            continue;
        const qsizetype close = text.indexOf(u'>', tag->nameEnd + 1);
        if (close < 0)
            break; // no later tag closes either
        from = close + 1;
        const LocalImageSource source = lastLocalSource(text, tag->nameEnd + 1, close);
        if (source.pathStart < 0)
            continue;
        const QString written =
            text.mid(source.pathStart, source.pathEnd - source.pathStart).toString();
        const QString path = removingPercentEncoding(written).value_or(written);
        // The system reads a path only up to a NUL, so "/key%00.png" would
        // open "/key" while passing the extension check.
        if (path.contains(QChar(0)))
            continue;
        const QString extension = pathExtension(path).toLower();
        if (!ImageExtensions::isImage(extension))
            continue;
        const std::optional<QString> uri = lookup(path, imageMIMEType(extension));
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
    while (const std::optional<HtmlTag> tag = HtmlTag::find(text, from)) {
        from = tag->nameEnd;
        if (!isImageTagWithAttributes(text, *tag))
            continue;
        const qsizetype close = text.indexOf(u'>', tag->nameEnd + 1);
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
        const QString width = text.mid(widthStart, widthEnd - widthStart).toString();
        if (!isAcceptedWidth(width))
            continue;
        QStringView tagText = text.mid(tag->open, close - tag->open); // without its ">"
        const QString style = QStringLiteral(" style=\"width:") + width + QStringLiteral(";\"");
        if (result.isEmpty())
            result.reserve(size + 64);
        result += text.mid(copied, tag->open - copied);
        // A self-closing tag keeps its "/>" at the end, so the page stays
        // well-formed where it is read as XHTML.
        if (tagText.endsWith(u'/')) {
            tagText.chop(1);
            while (tagText.endsWith(u' '))
                tagText.chop(1);
            result += tagText;
            result += style;
            result += QStringLiteral(" />");
        } else {
            result += tagText;
            result += style;
            result += u'>';
        }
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
