/*
 * Measures and cuts QString text in extended grapheme clusters with an ICU character break
 * iterator, made anew for each call over a non-copying alias of the string's UTF-16 buffer. When
 * ICU gives no iterator, each function falls back: the counts to code points, left() to UTF-16
 * units, isBoundary() to surrogate pairs.
 */
#include "Store/Text/Graphemes.h"

#include <QList>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

// A character break iterator over the text, or null when ICU cannot make
// one (then the callers fall back to UTF-16 code points).
std::unique_ptr<icu::BreakIterator> characterIterator(const icu::UnicodeString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it)
        return nullptr;
    it->setText(text);
    return it;
}

icu::UnicodeString toIcu(const QString &text)
{
    // Read-only alias over the QString's UTF-16 buffer: no copy.
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

} // namespace

namespace Graphemes {

qsizetype count(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const icu::UnicodeString u = toIcu(text);
    auto it = characterIterator(u);
    if (!it)
        return text.toUcs4().size();
    qsizetype n = 0;
    // first() sets the start and each next() returns the following boundary, so the steps before
    // DONE are the clusters: "e", U+0301, "x" yields boundaries 2 and 3, a count of 2.
    it->first();
    while (it->next() != icu::BreakIterator::DONE)
        ++n;
    return n;
}

qsizetype countUpTo(const QString &text, qsizetype limit)
{
    if (text.isEmpty() || limit <= 0)
        return 0;
    const icu::UnicodeString u = toIcu(text);
    auto it = characterIterator(u);
    if (!it)
        return std::min(limit, text.toUcs4().size());
    qsizetype n = 0;
    it->first();
    // The limit is tested before next(), so the iterator stops at the limit-th cluster and reads
    // no further.
    while (n < limit && it->next() != icu::BreakIterator::DONE)
        ++n;
    return n;
}

QString left(const QString &text, qsizetype n)
{
    if (n <= 0)
        return QString();
    const icu::UnicodeString u = toIcu(text);
    auto it = characterIterator(u);
    if (!it)
        return text.left(n);
    it->first();
    int32_t end = 0;
    // end keeps the n-th boundary: n = 1 on that same text stops at 2 and returns the e with its
    // mark; DONE before then means fewer than n clusters, so the whole text.
    for (qsizetype i = 0; i < n; ++i) {
        const int32_t next = it->next();
        if (next == icu::BreakIterator::DONE)
            return text;
        end = next;
    }
    return text.left(end);
}

bool isBoundary(const QString &text, qsizetype position)
{
    // Negative positions and those past the end also count as boundaries.
    if (position <= 0 || position >= text.size())
        return true;
    const icu::UnicodeString u = toIcu(text);
    auto it = characterIterator(u);
    if (!it)
        return !(text.at(position).isLowSurrogate() && text.at(position - 1).isHighSurrogate());
    return it->isBoundary(static_cast<int32_t>(position));
}

} // namespace Graphemes
