/*
 * Turns a "{width=...}" suffix after an image tag into an inline width style. `read` looks past
 * the tag's ">" and records the spans to replace. `growth` gives how much longer the page becomes,
 * so the caller can size the result before writing. `write` emits the replacement text from those
 * spans. `read` must run first; the other two rely on its offsets and on the same text.
 */
#include "Rendering/ImagePasses/ImageWidthSuffix.h"

#include <algorithm>

namespace {

constexpr QStringView styleStart = u" style=\"width:";
constexpr QStringView styleEnd = u";\"";
constexpr QStringView selfClosingEnd = u" />";
constexpr QStringView tagClose = u">";

// A number with an optional CSS length unit or "%": digits with an
// optional fraction, or a fraction alone; nothing else.
bool isAcceptedWidth(QStringView width)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    const qsizetype size = width.size();
    while (i < size && isDigit(width[i]))
        ++i;
    const bool whole = i > 0;
    if (i < size && width[i] == u'.') {
        // A dot needs digits after it: "1." is refused, ".5" is accepted.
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
    // The unit must match one entry whole, in any case: "12PX" passes, "12p" does not.
    for (const QStringView known : units) {
        if (unit.size() == known.size() && unit.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

qsizetype ImageWidthSuffix::read(QStringView text, const ImageTag &tag,
                                 std::vector<ImageWidthSuffix> &suffixes)
{
    static constexpr QStringView suffix = u"{width=";
    const qsizetype size = text.size();
    qsizetype widthStart = tag.close + 1;
    // QChar::isSpace accepts more than HTML white space.
    while (widthStart < size && text[widthStart].isSpace())
        ++widthStart;
    if (size - widthStart < suffix.size() ||
        !std::equal(suffix.begin(), suffix.end(), text.begin() + widthStart))
        return tag.close + 1;
    widthStart += suffix.size();
    const qsizetype widthEnd = text.indexOf(u'}', widthStart);
    // No "}" follows anywhere, so no later suffix can close either, and -1 ends the width search.
    if (widthEnd < 0)
        return -1;
    // "{width=}" is refused, and the search goes on past the tag rather than past the suffix.
    if (widthEnd == widthStart)
        return tag.close + 1;
    if (isAcceptedWidth(text.mid(widthStart, widthEnd - widthStart))) {
        // A self-closing tag keeps its "/>" at the end, so the page stays
        // well-formed where it is read as XHTML.
        qsizetype kept = tag.close;
        const bool selfClosing = text[kept - 1] == u'/';
        if (selfClosing) {
            --kept;
            // For "<img a />", `kept` stops after "a", and `write` then adds the style and " />".
            while (text[kept - 1] == u' ')
                --kept;
        }
        suffixes.push_back({kept, widthEnd + 1, widthStart, widthEnd, selfClosing});
    }
    return widthEnd + 1;
}

qsizetype ImageWidthSuffix::growth() const
{
    // For "<img a>{width=50%}": 14 + 3 + 2 + 1 - 12 (">" and the suffix) = 8.
    return styleStart.size() + widthEnd - widthStart + styleEnd.size() +
        (selfClosing ? selfClosingEnd : tagClose).size() - (end - start);
}

QChar *ImageWidthSuffix::write(QStringView text, QChar *out) const
{
    const auto put = [&out](QStringView piece) { out = std::copy(piece.begin(), piece.end(), out); };
    put(styleStart);
    put(text.mid(widthStart, widthEnd - widthStart));
    put(styleEnd);
    put(selfClosing ? selfClosingEnd : tagClose);
    return out;
}
