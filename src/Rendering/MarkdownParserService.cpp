#include "Rendering/MarkdownParserService.h"

#include "Platform/MarkdownDocument.h"
#include "Rendering/CssText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

#include <cmath>
#include <limits>

#include <vector>

namespace {

using Kind = MarkdownNode::Kind;

void appendEscaped(QString &out, QStringView text)
{
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QStringView entity;
        switch (c) {
        case u'&':
            entity = u"&amp;";
            break;
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        case u'"':
            entity = u"&quot;";
            break;
        default:
            continue;
        }
        out += text.mid(plain, i - plain);
        out += entity;
        plain = i + 1;
    }
    out += text.mid(plain);
}

// Attribute values that must stay as written (an image's source is read back
// by the image passes, ampersands included) still may not end the attribute
// or open a tag.
void appendAttributeSafe(QString &out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        default:
            out += c;
            break;
        }
    }
}

bool endsAddress(QChar c)
{
    return c.isSpace() || c == u'<' || c == u'>' || c == u'"' || c == u'\'';
}

// The next match of https?://[^\s<>"']+ at or after `from`.
bool findAddress(QStringView text, qsizetype from, qsizetype &start, qsizetype &end)
{
    const qsizetype size = text.size();
    while (true) {
        const qsizetype at = text.indexOf(u"http", from);
        if (at < 0)
            return false;
        qsizetype scheme = at + 4;
        if (scheme < size && text[scheme] == u's')
            ++scheme;
        if (text.mid(scheme, 3) == u"://") {
            qsizetype stop = scheme + 3;
            while (stop < size && !endsAddress(text[stop]))
                ++stop;
            if (stop > scheme + 3) {
                start = at;
                end = stop;
                return true;
            }
        }
        from = at + 1;
    }
}

// Where the address within [start, end) ends once trailing punctuation and
// unbalanced closing parentheses are left out.
qsizetype trimmedAddressEnd(QStringView text, qsizetype start, qsizetype end)
{
    static const QStringView punctuation = u".,;:!?";
    while (end > start && punctuation.contains(text[end - 1]))
        --end;
    while (end > start && text[end - 1] == u')') {
        const QStringView address = text.mid(start, end - start);
        if (address.count(u'(') >= address.count(u')'))
            break;
        --end;
    }
    return end;
}

void appendLink(QString &out, QStringView address)
{
    out += QStringLiteral("<a href=\"");
    appendEscaped(out, address);
    out += QStringLiteral("\">");
    appendEscaped(out, address);
    out += QStringLiteral("</a>");
}

void appendAutolinked(QString &out, QStringView text)
{
    qsizetype position = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    while (findAddress(text, position, start, end)) {
        appendEscaped(out, text.mid(position, start - position));
        const qsizetype addressEnd = trimmedAddressEnd(text, start, end);
        appendLink(out, text.mid(start, addressEnd - start));
        appendEscaped(out, text.mid(addressEnd, end - addressEnd));
        position = end;
    }
    appendEscaped(out, text.mid(position));
}

// Maps each offset of the text as written onto the same place in the text
// after smart punctuation, or -1 inside a replaced group ("--", "...").
// Empty when the two do not line up.
std::vector<qsizetype> alignWrittenToConverted(QStringView written, QStringView converted)
{
    std::vector<qsizetype> map(static_cast<size_t>(written.size()) + 1, -1);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < written.size() && j < converted.size()) {
        const QChar w = written[i];
        const char16_t c = converted[j].unicode();
        map[static_cast<size_t>(i)] = j;
        qsizetype consumed = 0;
        if (w == converted[j])
            consumed = 1;
        else if ((w == u'"' || w == u'\'') &&
                 (c == u'\u201C' || c == u'\u201D' || c == u'\u2018' || c == u'\u2019'))
            consumed = 1;
        else if (c == u'\u2026' && written.mid(i, 3) == u"...")
            consumed = 3;
        else if (c == u'\u2013' && written.mid(i, 2) == u"--")
            consumed = 2;
        else if (c == u'\u2014' && written.mid(i, 3) == u"---")
            consumed = 3;
        else
            return {};
        i += consumed;
        ++j;
    }
    if (i != written.size() || j != converted.size())
        return {};
    map[static_cast<size_t>(i)] = j;
    return map;
}

// Links the addresses of a text run as the user wrote them, while the text
// around them keeps its smart punctuation.
void appendAutolinkedAsWritten(QString &out, QStringView converted, QStringView written)
{
    const std::vector<qsizetype> map = alignWrittenToConverted(written, converted);
    if (map.empty()) {
        appendAutolinked(out, converted);
        return;
    }
    auto at = [&](qsizetype offset) { return map[static_cast<size_t>(offset)]; };
    QString linked;
    qsizetype position = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    while (findAddress(written, position, start, end)) {
        const qsizetype addressEnd = trimmedAddressEnd(written, start, end);
        if (at(start) < 0 || at(addressEnd) < 0 || at(end) < 0) {
            appendAutolinked(out, converted);
            return;
        }
        appendEscaped(linked, converted.mid(at(position), at(start) - at(position)));
        appendLink(linked, written.mid(start, addressEnd - start));
        appendEscaped(linked, converted.mid(at(addressEnd), at(end) - at(addressEnd)));
        position = end;
    }
    appendEscaped(linked, converted.mid(at(position)));
    out += linked;
}

} // namespace

QString MarkdownParserService::renderHTML(const QString &markdown) const
{
    const MarkdownDocument document =
        MarkdownDocument::parse(markdown, MarkdownParseOptions::BlockDirectives);
    HTMLRenderState state;
    state.html.reserve(2 * markdown.size());
    for (const MarkdownNode &block : document.children())
        renderBlock(block, state);
    return state.html;
}

void MarkdownParserService::renderBlock(const MarkdownNode &node, HTMLRenderState &state) const
{
    QString &html = state.html;
    switch (node.kind()) {
    case Kind::Heading: {
        const QString level = QString::number(node.level());
        const QString slug = slugify(node.plainText());
        html += QStringLiteral("<h") + level + QStringLiteral(" id=\"") + slug +
            QStringLiteral("\"><a name=\"") + slug + QStringLiteral("\"></a>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</h") + level + QStringLiteral(">\n");
        return;
    }
    case Kind::Paragraph:
        html += QStringLiteral("<p>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</p>\n");
        return;
    case Kind::CodeBlock: {
        const std::optional<QString> language = node.language();
        if (language) {
            html += QStringLiteral("<pre><code class=\"language-");
            appendAttributeSafe(html, *language);
            html += QStringLiteral("\">");
        } else {
            html += QStringLiteral("<pre><code>");
        }
        appendEscaped(html, node.code());
        html += QStringLiteral("</code></pre>\n");
        return;
    }
    case Kind::BlockQuote:
        html += QStringLiteral("<blockquote>\n");
        for (const MarkdownNode &child : node.children())
            renderBlock(child, state);
        html += QStringLiteral("</blockquote>\n");
        return;
    case Kind::UnorderedList:
        html += QStringLiteral("<ul>\n");
        renderListItems(node, state);
        html += QStringLiteral("</ul>\n");
        return;
    case Kind::OrderedList:
        html += QStringLiteral("<ol start=\"") + QString::number(node.startIndex()) +
            QStringLiteral("\">\n");
        renderListItems(node, state);
        html += QStringLiteral("</ol>\n");
        return;
    case Kind::ThematicBreak:
        html += QStringLiteral("<hr>\n");
        return;
    case Kind::Table: {
        html += QStringLiteral("<table>\n<thead>\n<tr>\n");
        if (const MarkdownNode *head = node.head()) {
            for (const MarkdownNode *cell : head->cells()) {
                html += QStringLiteral("<th>");
                renderChildrenInline(*cell, state);
                html += QStringLiteral("</th>\n");
            }
        }
        html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
        if (const MarkdownNode *body = node.body()) {
            for (const MarkdownNode *row : body->rows()) {
                html += QStringLiteral("<tr>\n");
                for (const MarkdownNode *cell : row->cells()) {
                    html += QStringLiteral("<td>");
                    renderChildrenInline(*cell, state);
                    html += QStringLiteral("</td>\n");
                }
                html += QStringLiteral("</tr>\n");
            }
        }
        html += QStringLiteral("</tbody>\n</table>\n");
        return;
    }
    case Kind::HTMLBlock:
        html += node.rawHTML();
        return;
    default:
        // A block directive (or any other container) leaves no trace of its
        // own: its blocks are rendered in its place.
        for (const MarkdownNode &child : node.children())
            renderBlock(child, state);
        return;
    }
}

void MarkdownParserService::renderListItems(const MarkdownNode &list, HTMLRenderState &state) const
{
    const bool unordered = list.kind() == Kind::UnorderedList;
    for (const MarkdownNode *item : list.listItems()) {
        const MarkdownNode::Checkbox box = item->checkbox();
        if (unordered && box != MarkdownNode::Checkbox::Absent) {
            state.html +=
                QStringLiteral("<li class=\"task-list-item\"><input type=\"checkbox\" disabled");
            if (box == MarkdownNode::Checkbox::Checked)
                state.html += QStringLiteral(" checked");
            state.html += QStringLiteral("> ");
        } else {
            state.html += QStringLiteral("<li>");
        }
        // The item's text stands without a paragraph of its own. A further
        // paragraph right after it keeps its paragraph, so the two do not
        // run together into one line.
        bool afterParagraph = false;
        for (const MarkdownNode &child : item->children()) {
            if (child.kind() == Kind::Paragraph && !afterParagraph)
                renderChildrenInline(child, state);
            else
                renderBlock(child, state);
            afterParagraph = child.kind() == Kind::Paragraph;
        }
        state.html += QStringLiteral("</li>\n");
    }
}

void MarkdownParserService::renderChildrenInline(const MarkdownNode &node,
                                                 HTMLRenderState &state) const
{
    for (const MarkdownNode &child : node.children())
        renderInline(child, state);
}

void MarkdownParserService::renderInline(const MarkdownNode &node, HTMLRenderState &state) const
{
    QString &html = state.html;
    switch (node.kind()) {
    case Kind::Text:
        if (state.isInsideLink) {
            appendEscaped(html, node.string());
        } else {
            const QString written = node.writtenString();
            if (written.isEmpty())
                appendAutolinked(html, node.string());
            else
                appendAutolinkedAsWritten(html, node.string(), written);
        }
        return;
    case Kind::Strong:
        html += QStringLiteral("<strong>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</strong>");
        return;
    case Kind::Emphasis:
        html += QStringLiteral("<em>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</em>");
        return;
    case Kind::Strikethrough:
        html += QStringLiteral("<del>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</del>");
        return;
    case Kind::InlineCode:
        html += QStringLiteral("<code>");
        appendEscaped(html, node.code());
        html += QStringLiteral("</code>");
        return;
    case Kind::Link: {
        html += QStringLiteral("<a href=\"");
        const std::optional<QString> destination = node.destination();
        if (destination)
            appendEscaped(html, *destination);
        else
            html += QLatin1Char('#');
        html += QStringLiteral("\">");
        state.isInsideLink = true;
        renderChildrenInline(node, state);
        state.isInsideLink = false;
        html += QStringLiteral("</a>");
        return;
    }
    case Kind::Image:
        html += QStringLiteral("<img src=\"");
        appendAttributeSafe(html, node.source().value_or(QString()));
        html += QStringLiteral("\" alt=\"");
        appendEscaped(html, node.plainText());
        html += QStringLiteral("\">");
        return;
    case Kind::SoftBreak:
    case Kind::LineBreak:
        html += QStringLiteral("<br>\n");
        return;
    case Kind::InlineHTML:
        html += node.rawHTML();
        return;
    default:
        renderChildrenInline(node, state);
        return;
    }
}

QString MarkdownParserService::slugify(const QString &text)
{
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString slug;
    slug.reserve(decomposed.size());
    bool pendingSpace = false;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t codePoint = decomposed[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(codePoint) && i + 1 < decomposed.size() &&
            decomposed[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            units = 2;
        }
        const QChar::Category category = QChar::category(codePoint);
        const qsizetype first = i;
        i += units - 1;
        if (QChar::isSpace(codePoint)) {
            pendingSpace = true;
            continue;
        }
        // Folding away diacritics drops the combining marks that the
        // decomposition split off; other punctuation is deleted.
        const bool keep = codePoint == U'-' ||
            (category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other) ||
            (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
        if (!keep)
            continue;
        if (pendingSpace) {
            slug += QLatin1Char('-');
            pendingSpace = false;
        }
        slug += QStringView(decomposed).mid(first, units);
    }
    if (pendingSpace)
        slug += QLatin1Char('-');
    qsizetype begin = 0;
    qsizetype end = slug.size();
    while (begin < end && slug[begin] == u'-')
        ++begin;
    while (end > begin && slug[end - 1] == u'-')
        --end;
    return slug.mid(begin, end - begin).normalized(QString::NormalizationForm_C);
}

QString MarkdownParserService::escapeAndAutolink(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    appendAutolinked(out, text);
    return out;
}

QString MarkdownParserService::escapeHTML(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    appendEscaped(out, text);
    return out;
}

// ---- e-mail and standalone pages --------------------------------------------

namespace {

// Inside a double-quoted style attribute an entity would also decode to a
// quote, so "&" is refused there as well.
bool isSafeInStyleAttribute(const QString &fontName)
{
    return CssText::isSafeFontName(fontName) && !fontName.contains(QLatin1Char('&'));
}

QString safeFont(const QString &fontName, const QString &builtIn)
{
    return isSafeInStyleAttribute(fontName) ? fontName : builtIn;
}

// Whole pixels, the fraction dropped (toward zero).
QString emailFontSize(double size)
{
    if (std::isnan(size))
        size = Theme::light().typography.baseFontSize;
    const double whole = std::trunc(size);
    // 2^63 is the first double past the largest 64-bit integer.
    if (whole >= 9223372036854775808.0)
        return QString::number(std::numeric_limits<qint64>::max());
    if (whole < -9223372036854775808.0)
        return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(static_cast<qint64>(whole));
}

struct TagStyle
{
    QString tag;
    QString style;
};

std::vector<TagStyle> emailTagStyles(const QString &mono)
{
    return {
        {QStringLiteral("h1"),
         QStringLiteral(
             "color:#111111;font-size:2em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em;border-bottom:1px solid #F0F0F0;padding-bottom:0.3em")},
        {QStringLiteral("h2"),
         QStringLiteral(
             "color:#111111;font-size:1.5em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em;border-bottom:1px solid #F0F0F0;padding-bottom:0.3em")},
        {QStringLiteral("h3"),
         QStringLiteral(
             "color:#111111;font-size:1.25em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em")},
        {QStringLiteral("h4"),
         QStringLiteral(
             "color:#111111;font-size:1.1em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em")},
        {QStringLiteral("h5"),
         QStringLiteral(
             "color:#111111;font-size:1em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em")},
        {QStringLiteral("h6"),
         QStringLiteral(
             "color:#111111;font-size:0.9em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em")},
        {QStringLiteral("p"), QStringLiteral("margin:1em 0")},
        {QStringLiteral("a"), QStringLiteral("color:#007AFF;text-decoration:none")},
        {QStringLiteral("code"),
         QStringLiteral("font-family:'") + mono +
             QStringLiteral(
                 "', 'SF Mono', Menlo, Consolas, monospace;background-color:#F0F0F0;color:#D63384;padding:2px 6px;border-radius:4px;font-size:0.9em")},
        {QStringLiteral("pre"),
         QStringLiteral(
             "background-color:#F0F0F0;padding:16px;border-radius:8px;overflow-x:auto;margin:1em 0")},
        {QStringLiteral("blockquote"),
         QStringLiteral(
             "border-left:4px solid #007AFF;color:#555555;margin:1em 0;padding:0.5em 1em")},
        {QStringLiteral("table"),
         QStringLiteral("border-collapse:collapse;width:100%;margin:1em 0")},
        {QStringLiteral("th"),
         QStringLiteral(
             "border:1px solid #E0E0E0;padding:8px 12px;text-align:left;font-weight:600;background-color:#F8F8F8")},
        {QStringLiteral("td"),
         QStringLiteral("border:1px solid #E0E0E0;padding:8px 12px;text-align:left")},
        {QStringLiteral("img"),
         QStringLiteral(
             "max-width:100%;height:auto;border-radius:4px;display:block;margin:12px 0")},
        {QStringLiteral("hr"),
         QStringLiteral("border:none;border-top:1px solid #E0E0E0;margin:2em 0")},
        {QStringLiteral("ul"), QStringLiteral("padding-left:2em")},
        {QStringLiteral("ol"), QStringLiteral("padding-left:2em")},
        {QStringLiteral("li"), QStringLiteral("margin:0.25em 0")},
    };
}

// Adds the style to one opening tag whose name ends just before `afterName`.
void styleTag(QString &html, qsizetype tagStart, qsizetype afterName, const QString &style)
{
    if (html[afterName] == u'>') {
        html.insert(afterName, QStringLiteral(" style=\"") + style + QLatin1Char('"'));
        return;
    }
    const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), tagStart);
    if (tagEnd < 0)
        return;
    const QStringView tag = QStringView(html).mid(tagStart, tagEnd - tagStart);
    if (!tag.contains(QStringLiteral("style=\""))) {
        // A style attribute written otherwise (single quotes, no quotes,
        // capitals) cannot be extended, and a second one would be ignored
        // or would hide the note's own: such a tag keeps no added style.
        static const QRegularExpression otherStyle(QStringLiteral("\\sstyle\\s*="),
                                                   QRegularExpression::CaseInsensitiveOption);
        if (otherStyle.match(tag).hasMatch())
            return;
        html.insert(afterName + 1, QStringLiteral("style=\"") + style + QStringLiteral("\" "));
        return;
    }
    static const QRegularExpression existing(QStringLiteral("style=\"([^\"]*)\""));
    const QRegularExpressionMatch match = existing.match(html.mid(tagStart, tagEnd - tagStart + 1));
    if (!match.hasMatch())
        return;
    QString value = match.captured(1);
    if (!value.endsWith(QLatin1Char(';')))
        value += QLatin1Char(';');
    value += style;
    html.replace(tagStart + match.capturedStart(1), match.capturedLength(1), value);
}

} // namespace

namespace {

// Styles every matched tag of one row. Each tag is changed only between its
// "<" and its first ">", so where those stretches do not overlap the page is
// built in one pass, each tag styled on its own copy; a large page (images
// embedded as data) would otherwise be moved once per tag. Overlapping
// stretches (a tag name inside another tag's attribute) are styled in place
// from the last to the first, so earlier positions stay valid.
QString styleRow(const QString &html, const std::vector<qsizetype> &starts, qsizetype nameLength,
                 const QString &style)
{
    QString out;
    out.reserve(html.size() + qsizetype(starts.size()) * (style.size() + 9));
    qsizetype copied = 0;
    for (const qsizetype start : starts) {
        if (start < copied) {
            QString inPlace = html;
            for (auto it = starts.rbegin(); it != starts.rend(); ++it)
                styleTag(inPlace, *it, *it + 1 + nameLength, style);
            return inPlace;
        }
        const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), start);
        if (tagEnd < 0)
            continue;
        QString tag = html.mid(start, tagEnd + 1 - start);
        styleTag(tag, 0, 1 + nameLength, style);
        out += QStringView(html).mid(copied, start - copied);
        out += tag;
        copied = tagEnd + 1;
    }
    out += QStringView(html).mid(copied);
    return out;
}

} // namespace

QString MarkdownParserService::inlineEmailStyles(const QString &html, const QString &monoFontFamily)
{
    const QString mono = safeFont(monoFontFamily, Theme::light().typography.monoFontFamily);
    QString styled = html;
    for (const TagStyle &row : emailTagStyles(mono)) {
        const QRegularExpression opening(QLatin1Char('<') + row.tag + QStringLiteral("(\\s|>)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
        if (!opening.isValid())
            continue;
        std::vector<qsizetype> starts;
        for (QRegularExpressionMatchIterator it = opening.globalMatch(styled); it.hasNext();)
            starts.push_back(it.next().capturedStart(0));
        if (!starts.empty())
            styled = styleRow(styled, starts, row.tag.size(), row.style);
    }
    return resetPreCodeStyles(styled);
}

QString MarkdownParserService::resetPreCodeStyles(const QString &html)
{
    static const QRegularExpression preCode(
        QStringLiteral("(<pre[^>]*>\\s*<code) style=\"[^\"]*\""),
        QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::UseUnicodePropertiesOption);
    if (!preCode.isValid())
        return html;
    // Matches never overlap, so replacing them front to back in one pass
    // gives what replacing them from the last to the first would.
    QString out;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = preCode.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (copied == 0)
            out.reserve(html.size() + 64);
        out += QStringView(html).mid(copied, match.capturedStart(0) - copied);
        out += match.capturedView(1);
        out += QStringLiteral(" style=\"background:none;padding:0;color:#1A1A1A;font-size:0.9em\"");
        copied = match.capturedEnd(0);
    }
    if (copied == 0)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}

QString MarkdownParserService::emailDocument(const QString &title, const QString &bodyHTML,
                                             const Theme::ThemeTypography &typography)
{
    const Theme::ThemeTypography &builtIn = Theme::light().typography;
    const QString fontStack =
        QLatin1Char('\'') + safeFont(typography.fontFamily, builtIn.fontFamily) +
        QStringLiteral(
            "', -apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, sans-serif");
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("    <meta charset=\"utf-8\">"),
        QStringLiteral(
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        QStringLiteral("    <title>") + escapeHTML(title) + QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body style=\"margin:0;padding:0;background-color:#f5f5f5;font-family:") +
            fontStack + QStringLiteral(";font-size:") + emailFontSize(typography.baseFontSize) +
            QStringLiteral("px;line-height:") + CssText::lineHeight(typography.lineHeight) +
            QStringLiteral(";color:#1A1A1A;\">"),
        QStringLiteral(
            "    <div style=\"max-width:680px;margin:0 auto;padding:32px 24px;background-color:#ffffff;\">"),
        QStringLiteral("        ") + inlineEmailStyles(bodyHTML, typography.monoFontFamily),
        QStringLiteral("    </div>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString MarkdownParserService::standaloneDocument(const QString &title, const QString &css,
                                                  const QString &bodyHTML)
{
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"en\">"),
        QStringLiteral("<head>"),
        QStringLiteral("    <meta charset=\"utf-8\">"),
        QStringLiteral(
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        QStringLiteral("    <title>") + escapeHTML(title) + QStringLiteral("</title>"),
        QStringLiteral("    <style>") + css + QStringLiteral("</style>"),
        QStringLiteral("    <style>"),
        QStringLiteral("        body { max-width: 800px; margin: 0 auto; padding: 40px 20px; }"),
        QStringLiteral("        @media (max-width: 600px) { body { padding: 20px 16px; } }"),
        QStringLiteral("        html { scroll-behavior: smooth; }"),
        QStringLiteral("    </style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("    ") + bodyHTML,
        QStringLiteral("    <script>"),
        QStringLiteral("        document.addEventListener('click', function(e) {"),
        QStringLiteral("            var link = e.target.closest('a[href^=\"#\"]');"),
        QStringLiteral("            if (!link) return;"),
        QStringLiteral(
            "            var id = decodeURIComponent(link.getAttribute('href').substring(1));"),
        QStringLiteral("            var target = document.getElementById(id);"),
        QStringLiteral("            if (target) {"),
        QStringLiteral("                e.preventDefault();"),
        QStringLiteral("                target.scrollIntoView({ behavior: 'smooth' });"),
        QStringLiteral("            }"),
        QStringLiteral("        });"),
        QStringLiteral("    </script>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n'));
}
