/*
 * Orders strings by code point of their NFC forms: key() normalises, compareKeys() walks the
 * UTF-16 units and ranks the first differing pair so that unit order matches code point order, and
 * sort() normalises each string once before sorting.
 */
#include "Store/Text/StringOrder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Maps a UTF-16 unit so that comparing the mapped units orders strings by
// code point: surrogates (supplementary planes) move above U+E000..U+FFFF.
char16_t codePointRank(char16_t u)
{
    // Surrogates 0xD800–0xDFFF become 0xF800–0xFFFF, above every other unit, as their code points
    // lie beyond U+FFFF.
    if (u >= 0xD800 && u <= 0xDFFF)
        return static_cast<char16_t>(u + 0x2000);
    // 0xE000–0xFFFF become 0xD800–0xF7FF, filling the gap the surrogates left.
    if (u >= 0xE000)
        return static_cast<char16_t>(u - 0x800);
    return u;
}

} // namespace

namespace StringOrder {

QString key(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

int compareKeys(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // Equal up to the shorter length: the shorter one, a prefix, sorts first.
    return a.size() < b.size() ? -1 : 1;
}

bool less(const QString &a, const QString &b)
{
    return compareKeys(key(a), key(b)) < 0;
}

void sort(QStringList &list)
{
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(list.size());
    for (const QString &s : std::as_const(list))
        keyed.emplace_back(key(s), s);
    // Stable, so canonically equivalent spellings keep their order in the list.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &x, const auto &y) {
        return compareKeys(x.first, y.first) < 0;
    });
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = keyed[static_cast<size_t>(i)].second;
}

} // namespace StringOrder
