#include "Store/Text/NoteText.h"

#include "Store/Text/Graphemes.h"

#include <QStringList>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// The newline characters a line split breaks at: LF, VT, FF, CR, NEL and
// the Unicode line and paragraph separators. CR LF yields an empty line
// between the two, like every other pair of newline characters.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Spaces and tabs: the space separators of Unicode and the tab.
bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QString trimSpacesAndTabs(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isSpaceOrTab(line.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}

bool isMarkdownMarker(QChar c)
{
    switch (c.unicode()) {
    case u'#':
    case u'*':
    case u'_':
    case u'`':
    case u'~':
    case u'[':
    case u']':
    case u'>':
        return true;
    default:
        return false;
    }
}

} // namespace

namespace NoteText {

QString extractTitle(const QString &text)
{
    static const QString headingMarker = QStringLiteral("# ");
    constexpr qsizetype maxTitleLength = 100;

    for (const QString &line : splitLines(text)) {
        const QString trimmed = trimSpacesAndTabs(line);
        // The marker counts only when its space is a character of its own,
        // not the base of a combining mark that follows it.
        if (trimmed.startsWith(headingMarker) &&
            Graphemes::isBoundary(trimmed, headingMarker.size()))
            return trimmed.mid(headingMarker.size());
        if (!trimmed.isEmpty())
            return Graphemes::left(trimmed, maxTitleLength);
    }
    return QStringLiteral("Untitled");
}

int wordCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it)
        return 0;
    const icu::UnicodeString u(false, reinterpret_cast<const UChar *>(text.utf16()),
                               static_cast<int32_t>(text.size()));
    it->setText(u);
    int words = 0;
    it->first();
    while (it->next() != icu::BreakIterator::DONE) {
        // The status of the span that ends here: "none" marks spaces and
        // punctuation, every other status a word (letters, numbers, kana,
        // ideographs).
        if (it->getRuleStatus() != UBRK_WORD_NONE)
            ++words;
    }
    return words;
}

std::optional<QString> plainPreviewOfBeginning(QStringView beginning, bool whole, int maxLength)
{
    const qsizetype limit = maxLength < 0 ? 0 : maxLength;

    // Markers removed, blank lines dropped, the others trimmed and joined.
    // Cut short, the text gives a beginning of the whole text's result: only
    // its last line may lose its end (and with it spaces that are inner
    // ones in the whole).
    QString joined;
    joined.reserve(beginning.size());
    QString line;
    const auto endLine = [&] {
        const QString trimmed = trimSpacesAndTabs(line);
        if (!trimmed.isEmpty()) {
            if (!joined.isEmpty())
                joined += u' ';
            joined += trimmed;
        }
        line.clear();
    };
    for (QChar c : beginning) {
        if (isNewline(c))
            endLine();
        else if (!isMarkdownMarker(c))
            line += c;
    }
    endLine();

    // Characters are counted only as far as the decision needs.
    const qsizetype characters = Graphemes::countUpTo(joined, limit + 2);
    if (whole)
        return characters <= limit ? joined : Graphemes::left(joined, limit) + QStringLiteral("...");
    // Where the kept characters end is settled once a whole character
    // follows them inside the beginning: character breaks depend only on
    // the text up to the character after them.
    if (characters >= limit + 2)
        return Graphemes::left(joined, limit) + QStringLiteral("...");
    return std::nullopt;
}

QString plainPreview(const QString &text, int maxLength)
{
    // A long note's excerpt comes from its first few kilobytes; the reading
    // grows only while the beginning does not yet decide it.
    for (qsizetype size = 1024; size < text.size(); size *= 4) {
        if (std::optional<QString> preview =
                plainPreviewOfBeginning(QStringView(text).first(size), false, maxLength))
            return *preview;
    }
    return *plainPreviewOfBeginning(text, true, maxLength);
}

} // namespace NoteText
