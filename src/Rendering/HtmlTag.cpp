#include "Rendering/HtmlTag.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

std::optional<HtmlTag> HtmlTag::find(QStringView html, qsizetype from)
{
    const qsizetype size = html.size();
    while (true) {
        const qsizetype open = html.indexOf(u'<', from);
        if (open < 0 || open + 1 >= size)
            return std::nullopt;
        const bool closing = html[open + 1] == u'/';
        const qsizetype nameStart = open + (closing ? 2 : 1);
        if (nameStart >= size || !isAsciiLetter(html[nameStart])) {
            from = open + 1;
            continue;
        }
        qsizetype nameEnd = nameStart + 1;
        while (nameEnd < size && !isWhitespace(html[nameEnd]) && html[nameEnd] != u'/' &&
               html[nameEnd] != u'>')
            ++nameEnd;
        return HtmlTag{open, nameStart, nameEnd, closing};
    }
}

bool HtmlTag::isInsideNameBefore(QStringView html, qsizetype open)
{
    for (qsizetype i = open - 1; i >= 0; --i) {
        const QChar c = html[i];
        // Letters and most else go on the name: every character that
        // matters here comes before them.
        if (c.unicode() > u'>')
            continue;
        if (isWhitespace(c) || c == u'>')
            return false;
        // "/" ends a name, but "</" and a letter start a closing tag's.
        if (c == u'/')
            return i > 0 && html[i - 1] == u'<' && isAsciiLetter(html[i + 1]);
        // A "<" and a letter start a name or lie inside one; a "<" that
        // starts none may itself lie inside a name further back.
        if (c == u'<' && isAsciiLetter(html[i + 1]))
            return true;
    }
    return false;
}

qsizetype HtmlTag::readAttributes(QStringView html,
                                  const std::function<void(const Attribute &)> &visit) const
{
    const qsizetype size = html.size();
    qsizetype i = nameEnd;
    while (true) {
        while (i < size && (isWhitespace(html[i]) || html[i] == u'/'))
            ++i;
        if (i >= size)
            return -1;
        if (html[i] == u'>')
            return i;
        Attribute attribute;
        attribute.nameStart = i;
        if (html[i] == u'=')
            ++i; // a leading "=" belongs to the attribute's name
        while (i < size && !isWhitespace(html[i]) && html[i] != u'/' && html[i] != u'>' &&
               html[i] != u'=')
            ++i;
        attribute.name = html.mid(attribute.nameStart, i - attribute.nameStart);
        qsizetype j = i;
        while (j < size && isWhitespace(html[j]))
            ++j;
        if (j >= size || html[j] != u'=') {
            visit(attribute);
            continue;
        }
        attribute.equals = j++;
        while (j < size && isWhitespace(html[j]))
            ++j;
        if (j < size && (html[j] == u'"' || html[j] == u'\'')) {
            const qsizetype close = html.indexOf(html[j], j + 1);
            if (close < 0)
                return -1; // the value runs to the end of the text
            attribute.quote = html[j];
            attribute.valueStart = j + 1;
            attribute.valueEnd = close;
            i = close + 1;
        } else {
            attribute.valueStart = j;
            while (j < size && !isWhitespace(html[j]) && html[j] != u'>')
                ++j;
            attribute.valueEnd = j;
            i = j;
        }
        visit(attribute);
    }
}
