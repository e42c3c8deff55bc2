#include "Store/Text/TagExtraction.h"

#include "Store/Text/StringOrder.h"

#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <map>

namespace {

// The character classes of the tag grammar, as ICU's regular expressions
// define \s and \w: white space is Unicode's White_Space property (tabs,
// line ends, NEL, the line and paragraph separators, every space); a word
// character is a letter of any script, a mark, a decimal digit, connector
// punctuation or a zero-width (non-)joiner. Built once; ASCII is answered
// from a table.
class CharacterClasses
{
public:
    CharacterClasses()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_space.applyPattern(icu::UnicodeString(u"[\\p{WhiteSpace}]"), status);
        m_word.applyPattern(
            icu::UnicodeString(u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200c\\u200d]"), status);
        m_valid = U_SUCCESS(status);
        m_space.freeze();
        m_word.freeze();
        for (char16_t c = 0; c < 128; ++c) {
            m_asciiSpace[c] = m_space.contains(c);
            m_asciiWord[c] = m_word.contains(c);
        }
    }

    bool valid() const { return m_valid; }
    bool isSpace(char32_t c) const { return c < 128 ? m_asciiSpace[c] : m_space.contains(UChar32(c)); }
    bool isWord(char32_t c) const { return c < 128 ? m_asciiWord[c] : m_word.contains(UChar32(c)); }

private:
    icu::UnicodeSet m_space;
    icu::UnicodeSet m_word;
    bool m_asciiSpace[128] = {};
    bool m_asciiWord[128] = {};
    bool m_valid = false;
};

const CharacterClasses &classes()
{
    static const CharacterClasses instance;
    return instance;
}

// The text without its code: first every fenced block (three backticks up
// to the next three, across lines), then in what is left every inline span
// (a backtick, at least one other character, a backtick). Each span goes
// without a trace, so the text on either side of it meets. Both passes find
// the leftmost span, remove it and go on after it, once through the text.
QString withoutCode(const QString &text)
{
    static const QString fence = QStringLiteral("```");
    QString outside;
    qsizetype cursor = 0;
    for (;;) {
        const qsizetype open = text.indexOf(fence, cursor);
        const qsizetype close = open < 0 ? -1 : text.indexOf(fence, open + fence.size());
        // An opening fence without a closing one ends the search: every
        // later opening lacks one too.
        if (close < 0)
            break;
        outside += QStringView(text).sliced(cursor, open - cursor);
        cursor = close + fence.size();
    }
    outside += QStringView(text).sliced(cursor);

    QString result;
    result.reserve(outside.size());
    cursor = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = outside.indexOf(u'`', from);
        const qsizetype close = open < 0 ? -1 : outside.indexOf(u'`', open + 1);
        if (close < 0)
            break;
        if (close == open + 1) {
            // Two backticks in a row enclose nothing; the second may open.
            from = close;
            continue;
        }
        result += QStringView(outside).sliced(cursor, open - cursor);
        cursor = from = close + 1;
    }
    result += QStringView(outside).sliced(cursor);
    return result;
}

char32_t codePointAt(const QString &text, qsizetype i, qsizetype *length)
{
    const char16_t u = text.at(i).unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(i + 1).unicode())) {
        *length = 2;
        return QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
    }
    *length = 1;
    return u;
}

// The end of the run of word characters at `i` (i itself when none).
qsizetype wordEnd(const CharacterClasses &classes, const QString &text, qsizetype i)
{
    while (i < text.size()) {
        qsizetype length = 0;
        if (!classes.isWord(codePointAt(text, i, &length)))
            break;
        i += length;
    }
    return i;
}

struct KeyLess
{
    bool operator()(const QString &a, const QString &b) const
    {
        return StringOrder::compareKeys(a, b) < 0;
    }
};

} // namespace

namespace TagExtraction {

QStringList extractTags(const QString &text)
{
    const CharacterClasses &chars = classes();
    if (!chars.valid())
        return {};
    const QString plain = withoutCode(text);

    // Keyed by the composed form, so that two spellings of one tag (a
    // precomposed letter or a letter with a combining mark) count once; the
    // first spelling met is the one kept.
    std::map<QString, QString, KeyLess> found;
    const auto insert = [&found](QStringView path) {
        const QString spelling = path.toString();
        found.try_emplace(StringOrder::key(spelling), spelling);
    };

    // A tag starts at a hash sign that begins the text or follows white
    // space (always a single UTF-16 unit). Its levels are runs of word
    // characters joined by single slashes, at most maximumDepth of them;
    // whatever follows is text, where the next tag is looked for.
    for (qsizetype hash = plain.indexOf(u'#'); hash >= 0; hash = plain.indexOf(u'#', hash + 1)) {
        if (hash > 0 && !chars.isSpace(plain.at(hash - 1).unicode()))
            continue;
        const qsizetype start = hash + 1;
        qsizetype end = wordEnd(chars, plain, start);
        if (end == start)
            continue;
        for (int level = 1; level < maximumDepth; ++level) {
            if (end >= plain.size() || plain.at(end) != u'/')
                break;
            const qsizetype next = wordEnd(chars, plain, end + 1);
            if (next == end + 1)
                break;
            // Every slash that is followed by a level ends a parent path.
            insert(QStringView(plain).sliced(start, end - start));
            end = next;
        }
        insert(QStringView(plain).sliced(start, end - start));
        hash = end - 1;
    }

    QStringList result;
    result.reserve(static_cast<qsizetype>(found.size()));
    for (const auto &entry : found)
        result.append(entry.second);
    return result;
}

std::optional<QString> inlineTag(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QString written = QStringLiteral("#") + path;
    // Read back whole, with nothing around it: the path counts only when
    // the grammar takes every character of it as one tag.
    if (!extractTags(written).contains(path))
        return std::nullopt;
    return written;
}

} // namespace TagExtraction
