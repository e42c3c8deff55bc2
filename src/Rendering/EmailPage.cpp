/*
 * Builds the page sent as an e-mail body. document() wraps the body in a fixed HTML shell whose
 * body and card carry the theme's font, size and line height in inline style attributes, and
 * passes the body through inlineStyles. inlineStyles walks start tags with HtmlTag and, for each
 * tag in the table, inserts or extends a double-quoted style attribute, copying the unchanged text
 * between edits. resetPreCodeStyles then replaces the style of a code element that directly
 * follows a pre start tag. Font names go through safeFont before they are placed between quotes,
 * and both rewriters return their input unchanged when nothing was edited.
 */
#include "Rendering/EmailPage.h"

#include "Rendering/CssText.h"
#include "Rendering/HtmlEscaping.h"
#include "Rendering/HtmlTag.h"

#include <QStringList>
#include <QStringView>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Inside a double-quoted style attribute an entity would also decode to a
// quote, so "&" is refused there as well.
bool isSafeInStyleAttribute(const QString &fontName)
{
    return CssText::isSafeFontName(fontName) && !fontName.contains(QLatin1Char('&'));
}

// An unsafe name is dropped whole rather than escaped. The built-in name is used as given, without
// the check.
QString safeFont(const QString &fontName, const QString &builtIn)
{
    return isSafeInStyleAttribute(fontName) ? fontName : builtIn;
}

// Whole pixels, the fraction dropped (toward zero).
QString emailFontSize(double size)
{
    // Only NaN is replaced here. Infinities pass through trunc and are clamped below, so +inf
    // gives the largest qint64. 14.9 gives "14" and -0.5 gives "0".
    if (std::isnan(size))
        size = Theme::light().typography.baseFontSize;
    const double whole = std::trunc(size);
    // 2^63 is the first double past the largest 64-bit integer.
    if (whole >= 9223372036854775808.0)
        return QString::number(std::numeric_limits<qint64>::max());
    // -2^63 itself is representable and fits, so only values below it are clamped. This leaves
    // every value that reaches the cast inside the qint64 range.
    if (whole < -9223372036854775808.0)
        return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(static_cast<qint64>(whole));
}

// One row of the e-mail table: a lower-case tag name and the declarations added for it, with no
// trailing semicolon.
struct TagStyle
{
    QString tag;
    QString style;
};

// Rebuilt on each call because the code row embeds the mono font between apostrophes. The caller
// must pass a name that has already passed safeFont. Lookups take the first row that matches, and
// each tag appears once.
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

// Where a start tag's style attribute stands: the first attribute named
// style that has a value. Its value range is known only when it is written
// exactly style="..."; one written otherwise cannot be extended.
struct StyleAttribute
{
    // Offset of the value's first character in the whole text, or -1 when no usable attribute was
    // found.
    qsizetype valueStart = -1;
    // Offset just past the value's last character, where the closing quote stands. Added
    // declarations are inserted here.
    qsizetype valueEnd = -1;
    // Set when the first valued style attribute is not exactly style="...", for example STYLE="x"
    // or style='x'.
    bool writtenOtherwise = false;
};

} // namespace

QString EmailPage::inlineStyles(const QString &html, const QString &monoFontFamily)
{
    // A mono font that could leave the CSS string is replaced by the light theme's mono font.
    const QString mono = safeFont(monoFontFamily, Theme::light().typography.monoFontFamily);
    const std::vector<TagStyle> rows = emailTagStyles(mono);
    const QStringView text(html);
    const qsizetype size = text.size();
    QString out;
    // Text up to this offset has been written to out. out stays empty until the first edit, so
    // copied stays 0 exactly when nothing changed.
    qsizetype copied = 0;
    qsizetype from = 0;
    while (const std::optional<HtmlTag> tag = HtmlTag::find(text, from)) {
        StyleAttribute style;
        bool styleSeen = false;
        const qsizetype end = tag->readAttributes(text, [&](const HtmlTag::Attribute &attribute) {
            // Only the first attribute named style (in any case) that has a value counts. A bare
            // "style" with no "=" is skipped.
            if (styleSeen || attribute.equals < 0 ||
                attribute.name.compare(u"style", Qt::CaseInsensitive) != 0)
                return;
            styleSeen = true;
            // Usable only when written in lower case, with "=" right after the five letters and a
            // double quote right after "=". In style = "x" the "=" stands at nameStart + 6, so it
            // is marked as written otherwise.
            if (attribute.name == u"style" && attribute.equals == attribute.nameStart + 5 &&
                attribute.quote == u'"' && attribute.valueStart == attribute.equals + 2)
                style = {attribute.valueStart, attribute.valueEnd, false};
            else
                style.writtenOtherwise = true;
        });
        // A tag the text ends inside of is no tag to a browser, nor is
        // anything after it: the rest stays as it is.
        if (end < 0)
            break;
        // The next search starts just past this tag, so tags are visited in order and never twice.
        from = end + 1;
        if (tag->closing)
            continue;
        // A name followed by anything but whitespace or ">" gets no style, so <hr/> or <p/> is
        // left as written.
        const QChar afterName = text[tag->nameEnd];
        if (!HtmlTag::isWhitespace(afterName) && afterName != u'>')
            continue;
        const QStringView name = tag->name(text);
        // Linear lookup, ignoring case: <H1> takes the h1 row.
        const TagStyle *row = nullptr;
        for (const TagStyle &candidate : rows) {
            if (name.compare(candidate.tag, Qt::CaseInsensitive) == 0) {
                row = &candidate;
                break;
            }
        }
        // A style attribute written otherwise (single quotes, no quotes,
        // capitals) cannot be extended, and a second one would be ignored or
        // would hide the note's own: such a tag keeps no added style.
        if (!row || style.writtenOtherwise)
            continue;
        // Reserved once, at the first edit, for the added styles.
        if (out.isEmpty())
            out.reserve(size + size / 2);
        // <p> becomes <p style="margin:1em 0">. copied stops at the ">", which is copied later
        // with the following text.
        if (afterName == u'>') {
            out += text.mid(copied, tag->nameEnd - copied);
            out += QStringLiteral(" style=\"") + row->style + QLatin1Char('"');
            copied = tag->nameEnd;
        } else if (style.valueStart < 0) {
            out += text.mid(copied, tag->nameEnd + 1 - copied);
            out += QStringLiteral("style=\"") + row->style + QStringLiteral("\" ");
            copied = tag->nameEnd + 1;
        } else {
            out += text.mid(copied, style.valueEnd - copied);
            if (style.valueEnd == style.valueStart || text[style.valueEnd - 1] != u';')
                out += QLatin1Char(';');
            out += row->style;
            copied = style.valueEnd;
        }
    }
    // copied is at least nameEnd after any edit, so it is non-zero exactly when something was
    // edited.
    if (copied > 0)
        out += text.mid(copied);
    // Runs on the edited text, so the inline-code style just given to a code element that opens a
    // pre block is replaced by the reset.
    return resetPreCodeStyles(copied > 0 ? out : html);
}

// The same as replacing every match of (<pre[^>]*>\s*<code) style="[^"]*"
// from the last to the first, in one pass: the ">" and the quote that end a
// match are looked for once and reused by every later "<pre" before them,
// and once either is missing no later match can succeed.
QString EmailPage::resetPreCodeStyles(const QString &html)
{
    // Replaces the whole attribute, including its leading space, from " style=" to the closing
    // quote.
    static const QStringView reset =
        u" style=\"background:none;padding:0;color:#1A1A1A;font-size:0.9em\"";
    const QStringView text(html);
    const qsizetype size = text.size();
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    qsizetype knownClose = -1; // the first ">" at or after knownCloseFrom
    // size + 1 lies past any possible start, so the first "<pre" always triggers a real search.
    qsizetype knownCloseFrom = size + 1;
    qsizetype knownQuote = -1; // the first '"' at or after knownQuoteFrom
    qsizetype knownQuoteFrom = size + 1;
    while (true) {
        const qsizetype pre = text.indexOf(u"<pre", from);
        if (pre < 0)
            break;
        from = pre + 1;
        const qsizetype afterPre = pre + 4;
        // The cached ">" is still the first one at or after afterPre when afterPre lies between
        // where that search began and the ">" it found. Example: a search from 4 found ">" at 20,
        // so a later "<pre" with afterPre 12 reuses 20.
        if (!(afterPre >= knownCloseFrom && afterPre <= knownClose)) {
            knownClose = text.indexOf(u'>', afterPre);
            knownCloseFrom = afterPre;
        }
        // With no ">" after this "<pre" there is none after any later one either.
        if (knownClose < 0)
            break;
        // Skips the \s* between the pre tag's ">" and "<code".
        qsizetype i = knownClose + 1;
        while (i < size && text[i].isSpace())
            ++i;
        // "<pre" is matched as a prefix, so "<prefix ...>" also counts, just as in the pattern.
        if (text.mid(i, 5) != u"<code")
            continue;
        const qsizetype codeEnd = i + 5;
        // Only a style attribute standing directly after "<code" is reset. A code tag with another
        // attribute first is left as written.
        if (text.mid(codeEnd, 8) != u" style=\"")
            continue;
        const qsizetype valueStart = codeEnd + 8;
        // Same cache rule as for ">": the quote found from an earlier value start is reused while
        // it still lies ahead.
        if (!(valueStart >= knownQuoteFrom && valueStart <= knownQuote)) {
            knownQuote = text.indexOf(u'"', valueStart);
            knownQuoteFrom = valueStart;
        }
        // No closing quote means the value never ends, here or for any later match.
        if (knownQuote < 0)
            break;
        if (out.isEmpty())
            out.reserve(size + 64);
        // Keeps everything through "<code", writes the reset, and skips the old attribute. The
        // next search starts after the old closing quote, so the replaced text is never searched
        // again.
        out += text.mid(copied, codeEnd - copied);
        out += reset;
        copied = knownQuote + 1;
        from = copied;
    }
    // Nothing matched: the input itself is returned.
    if (copied == 0)
        return html;
    out += text.mid(copied);
    return out;
}

QString EmailPage::document(const QString &title, const QString &bodyHTML,
                            const Theme::ThemeTypography &typography)
{
    // The built-in typography supplies a font family whenever the theme's own name is refused.
    const Theme::ThemeTypography &builtIn = Theme::light().typography;
    // The theme font is quoted with apostrophes, inside the double-quoted body style, ahead of a
    // fixed fallback stack.
    const QString fontStack =
        QLatin1Char('\'') + safeFont(typography.fontFamily, builtIn.fontFamily) +
        QStringLiteral(
            "', -apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, sans-serif");
    // The title is HTML-escaped, while the body is inserted as HTML after inline styling. The font
    // size becomes whole pixels and the line height uses plain notation.
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("    <meta charset=\"utf-8\">"),
        QStringLiteral(
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        QStringLiteral("    <title>") + HtmlEscaping::escapeHTML(title) +
            QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body style=\"margin:0;padding:0;background-color:#f5f5f5;font-family:") +
            fontStack + QStringLiteral(";font-size:") + emailFontSize(typography.baseFontSize) +
            QStringLiteral("px;line-height:") + CssText::lineHeight(typography.lineHeight) +
            QStringLiteral(";color:#1A1A1A;\">"),
        QStringLiteral(
            "    <div style=\"max-width:680px;margin:0 auto;padding:32px 24px;background-color:#ffffff;\">"),
        QStringLiteral("        ") + inlineStyles(bodyHTML, typography.monoFontFamily),
        QStringLiteral("    </div>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    // Lines are joined with "\n", with no newline after "</html>".
    return lines.join(QLatin1Char('\n'));
}
