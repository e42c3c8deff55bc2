/*
 * Checks TagTreeDiff by building an old and a new tag tree from path lists and reading the diff
 * back in two ways. describe walks diff.top into sorted "+"/"- " lines and compares them with the
 * expected changes, while the edit and row counts are compared directly. apply replays the same
 * levels onto a copy of the old tree, and paths flattens both trees so that their order and
 * nesting can be compared. A Level pairs nested levels by old and new position and lists the gone
 * positions in the old tree and the come positions in the new one.
 */
#include "Library/TagTreeDiff.h"
#include "Store/Text/TagTree.h"

#include <QtTest>

#include <algorithm>

// What changes between two tag trees: only the tags that came or went, by
// full path, at the level they are at; kept tags are left alone. Applying
// the changes to the old tree, as the sidebar applies them to its rows,
// gives the new tree.
class TagTreeDiffTest : public QObject
{
    Q_OBJECT

    // "- path" for a tag gone, "+ path" for a tag come, sorted.
    static void describe(const QList<Tag> &before, const QList<Tag> &after,
                         const TagTreeDiff::Level &level, QStringList &lines)
    {
        // A kept tag may sit at different indices in the two trees, so each side is indexed by its
        // own position.
        for (const TagTreeDiff::Level &below : level.below)
            describe(before.at(below.oldPosition).children, after.at(below.newPosition).children,
                     below, lines);
        // Gone positions index the old tree, and come positions below index the new one.
        for (qsizetype gone : level.gone)
            lines.append(QStringLiteral("- ") + before.at(gone).fullPath);
        for (qsizetype come : level.come)
            lines.append(QStringLiteral("+ ") + after.at(come).fullPath);
    }

    // The changes applied to a copy of the old tree in the sidebar's order:
    // levels below at their old places, then the tags gone from the last,
    // then the tags come from the first.
    static void apply(QList<Tag> &tags, const QList<Tag> &after, const TagTreeDiff::Level &level)
    {
        // Nested levels go first, while the old positions are still valid; the removals and
        // insertions below would shift them.
        for (const TagTreeDiff::Level &below : level.below)
            apply(tags[below.oldPosition].children, after.at(below.newPosition).children, below);
        // Removing from the back keeps earlier positions valid: gone {0, 2} on [a, b, c] leaves
        // [a, b] and then [b], while removing 0 first would leave index 2 out of range.
        for (auto gone = level.gone.crbegin(); gone != level.gone.crend(); ++gone)
            tags.removeAt(*gone);
        // Each insert uses the tag's new-tree position, so this relies on lower positions already
        // being final; the paths comparison checks that.
        for (qsizetype come : level.come)
            tags.insert(come, after.at(come));
    }

    // Depth first, parent before children, so equal lists mean equal order and nesting.
    static QStringList paths(const QList<Tag> &tags)
    {
        QStringList lines;
        for (const Tag &tag : tags) {
            lines.append(tag.fullPath);
            lines += paths(tag.children);
        }
        return lines;
    }

    // Padded to four digits, so string order matches number order (tag0250 before tag0999).
    static QStringList numbered(int count)
    {
        QStringList tags;
        for (int i = 0; i < count; ++i)
            tags.append(QStringLiteral("tag%1").arg(i, 4, 10, QLatin1Char('0')));
        return tags;
    }

private slots:
    void onlyTheTagsThatChangedChange_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("changes");
        // New rows, descendants included: "b/c/d" and "b/e" arriving whole make b, c, d and e,
        // which is 4.
        QTest::addColumn<int>("rowsMade");

        // The paths are given in another order but the diff is empty, so the trees come out the
        // same whatever the input order.
        QTest::newRow("nothing changed") << QStringList{"a", "b/c", "b/d"}
                                         << QStringList{"b/d", "a", "b/c"} << QStringList{} << 0;
        QTest::newRow("a tag added")
            << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << QStringList{"+ b"} << 1;
        QTest::newRow("a tag removed")
            << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << QStringList{"- b"} << 0;
        QTest::newRow("a tag renamed") << QStringList{"a", "b", "c"} << QStringList{"a", "bb", "c"}
                                       << QStringList{"+ bb", "- b"} << 1;
        // x stays as a childless tag, so only t is gone under x and come under y.
        QTest::newRow("a tag moved under another parent")
            << QStringList{"x/t", "y/u"} << QStringList{"x", "y/t", "y/u"}
            << QStringList{"+ y/t", "- x/t"} << 1;
        QTest::newRow("a parent with more children")
            << QStringList{"p/a", "p/b", "q"} << QStringList{"p/a", "p/b", "p/c", "q"}
            << QStringList{"+ p/c"} << 1;
        QTest::newRow("a parent with fewer children")
            << QStringList{"p/a", "p/b", "p/c"} << QStringList{"p/a", "p/c"} << QStringList{"- p/b"}
            << 0;
        QTest::newRow("a tag gains its first child")
            << QStringList{"p", "q"} << QStringList{"p/r", "q"} << QStringList{"+ p/r"} << 1;
        QTest::newRow("a tag loses its last child")
            << QStringList{"p/r", "q"} << QStringList{"p", "q"} << QStringList{"- p/r"} << 0;
        QTest::newRow("a subtree comes whole")
            << QStringList{"a"} << QStringList{"a", "b/c/d", "b/e"} << QStringList{"+ b"} << 4;
        QTest::newRow("a deep tag renamed")
            << QStringList{"a/b/c/d", "a/b/c/e"} << QStringList{"a/b/c/d", "a/b/c/f"}
            << QStringList{"+ a/b/c/f", "- a/b/c/e"} << 1;
        QTest::newRow("every tag replaced") << QStringList{"a", "b"} << QStringList{"c", "d"}
                                            << QStringList{"+ c", "+ d", "- a", "- b"} << 2;
        QTest::newRow("from no tags")
            << QStringList{} << QStringList{"a/b"} << QStringList{"+ a"} << 2;
        QTest::newRow("to no tags")
            << QStringList{"a/b", "c"} << QStringList{} << QStringList{"- a", "- c"} << 0;
        // Row 500 is renamed, giving tag0500x in place of tag0500.
        QStringList many = numbered(1000);
        QStringList renamed = many;
        renamed[500] = QStringLiteral("tag0500x");
        QTest::newRow("one of a thousand renamed")
            << many << renamed << QStringList{"+ tag0500x", "- tag0500"} << 1;
        QStringList spread = many;
        // Index 999 is removed before 0; removed the other way, 999 would be out of range on the
        // 999 remaining.
        spread.removeAt(999);
        spread.removeAt(0);
        spread.append(QStringLiteral("tag0250a"));
        QTest::newRow("the first and last of a thousand gone, one come between")
            << many << spread << QStringList{"+ tag0250a", "- tag0000", "- tag0999"} << 1;
    }
    void onlyTheTagsThatChangedChange()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, changes);
        QFETCH(int, rowsMade);
        const QList<Tag> old = TagTree::buildTagTree(before);
        const QList<Tag> now = TagTree::buildTagTree(after);

        const TagTreeDiff diff = TagTreeDiff::between(old, now);
        QStringList lines;
        describe(old, now, diff.top, lines);
        // describe emits lines in recursion order, and sorting puts "+" before "-", as the
        // expected lists do.
        std::sort(lines.begin(), lines.end());
        QCOMPARE(lines, changes);
        // Each gone or come tag is one edit, so a rename counts two.
        QCOMPARE(diff.edits, qsizetype(changes.size()));
        QCOMPARE(diff.rowsMade, qsizetype(rowsMade));
        QCOMPARE(diff.isEmpty(), changes.isEmpty());

        QList<Tag> applied = old;
        apply(applied, now, diff.top);
        QCOMPARE(paths(applied), paths(now));
    }

    // Two levels that hold the same tags in another order: the tags out of
    // order go and come again, so the rows end in the new order.
    void tagsInAnotherOrderComeAgainInIt()
    {
        const QList<Tag> old = {Tag(QStringLiteral("a"), QString()),
                                Tag(QStringLiteral("b"), QString()),
                                Tag(QStringLiteral("c"), QString())};
        // The same three tags, rotated to c, a, b.
        const QList<Tag> now = {old[2], old[0], old[1]};
        const TagTreeDiff diff = TagTreeDiff::between(old, now);
        QList<Tag> applied = old;
        apply(applied, now, diff.top);
        QCOMPARE(paths(applied), paths(now));
        // Two edits, not six: only the tag out of order goes and comes.
        QCOMPARE(diff.edits, qsizetype(2));
    }
};

QTEST_MAIN(TagTreeDiffTest)
#include "tst_tagtreediff.moc"
