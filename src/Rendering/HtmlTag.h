#pragma once

#include <QStringView>

#include <functional>
#include <optional>

// A start or end tag in HTML text, found as a browser finds one: "<" (or
// "</") directly followed by an ASCII letter, the name running to HTML white
// space, "/" or ">" (any other character, "<" and NUL included, belongs to
// the name). Positions are indexes into the text searched.
struct HtmlTag
{
    qsizetype open = -1; // the "<"
    qsizetype nameStart = -1;
    qsizetype nameEnd = -1; // one past the name
    bool closing = false;

    // One attribute as a browser reads it. Without a value, `equals` and the
    // value range are -1; `quote` is the quote around the value, or null.
    struct Attribute
    {
        QStringView name;
        qsizetype nameStart = -1;
        qsizetype equals = -1;
        qsizetype valueStart = -1;
        qsizetype valueEnd = -1;
        QChar quote;
    };

    QStringView name(QStringView html) const { return html.mid(nameStart, nameEnd - nameStart); }

    // White space as HTML reads it between a tag's parts: tab, line feed,
    // form feed, carriage return and space. A no-break space, a vertical tab
    // or a line separator is part of a name.
    static bool isWhitespace(QChar c)
    {
        const char16_t u = c.unicode();
        return u == u' ' || u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r';
    }

    // The first tag whose "<" is at or after `from`; none when there is no
    // more. A caller that goes on from the tag's nameEnd (a "<" inside a name
    // starts no tag) or from its end looks at each character once, so
    // finding every tag of a page is one pass over it.
    static std::optional<HtmlTag> find(QStringView html, qsizetype from);

    // Whether the "<" at `open` lies inside the name of a tag that starts
    // before it ("<a<b" is one tag named "a<b"), so that a walk over the
    // text's tags from its start finds no tag there. Looks back only over
    // that name: a caller that asks this of a few "<" it found by searching
    // reads the text about once.
    static bool isInsideName(QStringView html, qsizetype open)
    {
        // Most tags follow white space or another tag's end.
        if (open == 0 || isWhitespace(html[open - 1]) || html[open - 1] == u'>')
            return false;
        return isInsideNameBefore(html, open);
    }

    // Reads the tag's attributes in order, as a browser does, giving each to
    // `visit`: a quoted value may hold ">" or "<", and the tag ends at the
    // first ">" outside one. The position of that ">"; -1 when the text ends
    // first, inside the tag or a quoted value (then it is no tag, and nothing
    // after it is either). Every character is looked at once.
    qsizetype readAttributes(QStringView html,
                             const std::function<void(const Attribute &)> &visit) const;

private:
    static bool isInsideNameBefore(QStringView html, qsizetype open);
};
