#include "Store/Text/TagExtraction.h"

#include "Store/Text/StringOrder.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

namespace {

// Compiled once; matchers are made per call, which ICU allows from any
// thread. Null when a pattern could not be built.
std::unique_ptr<icu::RegexPattern> compile(const char16_t *pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), 0, parseError, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

const icu::RegexPattern *fencedCodePattern()
{
    static const auto pattern = compile(u"```[\\s\\S]*?```");
    return pattern.get();
}

const icu::RegexPattern *inlineCodePattern()
{
    static const auto pattern = compile(u"`[^`]+`");
    return pattern.get();
}

const icu::RegexPattern *tagPattern()
{
    static const QString text =
        QStringLiteral("(?:^|\\s)#([\\w]+(?:/[\\w]+){0,%1})").arg(TagExtraction::maximumDepth - 1);
    static const auto pattern = compile(reinterpret_cast<const char16_t *>(text.utf16()));
    return pattern.get();
}

// Removes every match of the pattern; false when ICU fails.
bool removeAll(const icu::RegexPattern *pattern, icu::UnicodeString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status))
        return false;
    icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString(), status);
    if (U_FAILURE(status))
        return false;
    text = result;
    return true;
}

QString toQString(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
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
    const icu::RegexPattern *fence = fencedCodePattern();
    const icu::RegexPattern *inlineCode = inlineCodePattern();
    const icu::RegexPattern *tag = tagPattern();
    if (!fence || !inlineCode || !tag)
        return {};

    icu::UnicodeString remaining(reinterpret_cast<const UChar *>(text.utf16()),
                                 static_cast<int32_t>(text.size()));
    if (!removeAll(fence, remaining) || !removeAll(inlineCode, remaining))
        return {};

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(tag->matcher(remaining, status));
    if (U_FAILURE(status))
        return {};

    // Keyed by the composed form, so that two spellings of one tag (a
    // precomposed letter or a letter with a combining mark) count once; the
    // first spelling met is the one kept.
    std::map<QString, QString, KeyLess> found;
    const auto insert = [&found](const QString &path) {
        found.try_emplace(StringOrder::key(path), path);
    };

    while (matcher->find(status) && U_SUCCESS(status)) {
        const QString path = toQString(matcher->group(1, status));
        if (U_FAILURE(status))
            break;
        // The pattern allows no empty level, so every slash ends a parent.
        for (qsizetype slash = path.indexOf(u'/'); slash >= 0;
             slash = path.indexOf(u'/', slash + 1))
            insert(path.first(slash));
        insert(path);
    }

    QStringList result;
    result.reserve(static_cast<qsizetype>(found.size()));
    for (const auto &entry : found)
        result.append(entry.second);
    return result;
}

} // namespace TagExtraction
