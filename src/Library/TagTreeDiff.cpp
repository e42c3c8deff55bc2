#include "Library/TagTreeDiff.h"

#include <QHash>

#include <algorithm>

namespace {

qsizetype rowsOf(const Tag &tag)
{
    qsizetype rows = 1;
    for (const Tag &child : tag.children)
        rows += rowsOf(child);
    return rows;
}

// Marks a longest strictly rising run of the values that are not -1 (not
// necessarily adjacent ones): patience sorting, n log n.
std::vector<bool> longestRising(const std::vector<qsizetype> &values)
{
    // ends[k]: the position of the smallest last value of a rising run of
    // length k + 1; previous[i]: the position before i in its run.
    std::vector<size_t> ends;
    std::vector<qsizetype> previous(values.size(), -1);
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0)
            continue;
        const auto at = std::lower_bound(ends.begin(), ends.end(), values[i],
                                         [&](size_t end, qsizetype v) { return values[end] < v; });
        if (at != ends.begin())
            previous[i] = qsizetype(*(at - 1));
        if (at == ends.end())
            ends.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> marked(values.size(), false);
    for (qsizetype i = ends.empty() ? -1 : qsizetype(ends.back()); i >= 0; i = previous[size_t(i)])
        marked[size_t(i)] = true;
    return marked;
}

class Differ
{
public:
    explicit Differ(TagTreeDiff &diff)
        : m_diff(diff)
    {
    }

    void compare(const QList<Tag> &before, const QList<Tag> &after, TagTreeDiff::Level &level)
    {
        // A save changes a tag or two among many: the levels' equal heads
        // and tails are matched in place, and only what lies between is
        // looked up by path.
        const auto same = [&](qsizetype b, qsizetype a) {
            return before[b].fullPath == after[a].fullPath;
        };
        const qsizetype shorter = std::min(before.size(), after.size());
        qsizetype head = 0;
        while (head < shorter && same(head, head))
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && same(before.size() - 1 - tail, after.size() - 1 - tail))
            ++tail;
        const qsizetype beforeEnd = before.size() - tail;
        const qsizetype afterEnd = after.size() - tail;

        for (qsizetype i = 0; i < head; ++i)
            compareBelow(before, after, i, i, level);

        QHash<QString, qsizetype> beforeAt;
        beforeAt.reserve(beforeEnd - head);
        for (qsizetype b = head; b < beforeEnd; ++b)
            beforeAt.insert(before[b].fullPath, b);
        std::vector<qsizetype> found;
        found.reserve(size_t(afterEnd - head));
        for (qsizetype a = head; a < afterEnd; ++a)
            found.push_back(beforeAt.value(after[a].fullPath, -1));
        // Of the tags in both, the most that stand in the same order stay;
        // the others go and come again.
        const std::vector<bool> stays = longestRising(found);
        std::vector<bool> kept(size_t(beforeEnd - head), false);
        for (qsizetype a = head; a < afterEnd; ++a) {
            const size_t at = size_t(a - head);
            if (stays[at]) {
                kept[size_t(found[at] - head)] = true;
                compareBelow(before, after, found[at], a, level);
            } else {
                level.come.append(a);
                ++m_diff.edits;
                m_diff.rowsMade += rowsOf(after[a]);
            }
        }
        for (qsizetype b = head; b < beforeEnd; ++b) {
            if (!kept[size_t(b - head)]) {
                level.gone.append(b);
                ++m_diff.edits;
            }
        }

        for (qsizetype i = 0; i < tail; ++i)
            compareBelow(before, after, beforeEnd + i, afterEnd + i, level);
    }

private:
    void compareBelow(const QList<Tag> &before, const QList<Tag> &after, qsizetype b, qsizetype a,
                      TagTreeDiff::Level &level)
    {
        const QList<Tag> &was = before[b].children;
        const QList<Tag> &is = after[a].children;
        if (was.isEmpty() && is.isEmpty())
            return;
        TagTreeDiff::Level below;
        below.oldPosition = b;
        below.newPosition = a;
        compare(was, is, below);
        if (!below.isEmpty())
            level.below.push_back(std::move(below));
    }

    TagTreeDiff &m_diff;
};

} // namespace

TagTreeDiff TagTreeDiff::between(const QList<Tag> &before, const QList<Tag> &after)
{
    TagTreeDiff diff;
    Differ(diff).compare(before, after, diff.top);
    return diff;
}
