#include "Rendering/MarkdownParserService.h"

#include "Platform/MarkdownDocumentParse.h"
#include "Rendering/EmailPage.h"
#include "Rendering/HtmlEscaping.h"
#include "Rendering/HtmlWriter.h"
#include "Rendering/StandalonePage.h"

#include <string>
#include <utility>

namespace {

// The HTML of the last rendering on this thread, kept for its memory: the
// buffer of a large note would otherwise come as fresh pages from the system
// on every rendering (the allocator maps buffers of that size anew and gives
// them back when freed), and filling those pages costs about as much as
// writing the HTML into them. A buffer above the limit is not kept.
thread_local std::string keptHtml;
constexpr size_t keptHtmlLimit = size_t(32) << 20;

} // namespace

QString MarkdownParserService::renderHTML(const QString &markdown) const
{
    const MarkdownDocumentParse parse(markdown, MarkdownParseOptions::BlockDirectives);
    // Taken, not shared: a rendering started while this one runs gets a
    // buffer of its own.
    std::string html = std::exchange(keptHtml, std::string());
    html.clear();
    html.reserve(size_t(markdown.size()) * 2 + 64);
    HtmlWriter::write(parse, html);
    QString result = QString::fromUtf8(html.data(), qsizetype(html.size()));
    if (html.capacity() <= keptHtmlLimit)
        keptHtml = std::move(html);
    return result;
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
    return HtmlEscaping::escapeAndAutolink(text);
}

QString MarkdownParserService::escapeHTML(const QString &text)
{
    return HtmlEscaping::escapeHTML(text);
}

QString MarkdownParserService::emailDocument(const QString &title, const QString &bodyHTML,
                                             const Theme::ThemeTypography &typography)
{
    return EmailPage::document(title, bodyHTML, typography);
}

QString MarkdownParserService::standaloneDocument(const QString &title, const QString &css,
                                                  const QString &bodyHTML)
{
    return StandalonePage::document(title, css, bodyHTML);
}

QString MarkdownParserService::inlineEmailStyles(const QString &html, const QString &monoFontFamily)
{
    return EmailPage::inlineStyles(html, monoFontFamily);
}

QString MarkdownParserService::resetPreCodeStyles(const QString &html)
{
    return EmailPage::resetPreCodeStyles(html);
}
