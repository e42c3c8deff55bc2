#include "Store/Model/Tag.h"
#include "Store/Text/TagTree.h"

#include "Support/TestEnvironment.h"

#include <QtTest>

namespace {

// "name=fullPath{children}" for each node, roots separated by spaces; also
// checks that every node's identifier is the one derived from its path.
QString render(const QList<Tag> &tags)
{
    QStringList parts;
    for (const Tag &tag : tags) {
        QString part = tag.name + u'=' + tag.fullPath;
        if (tag.id != Tag::pathId(tag.fullPath))
            part += QStringLiteral("!id");
        if (!tag.children.isEmpty())
            part += u'{' + render(tag.children) + u'}';
        parts.append(part);
    }
    return parts.join(u' ');
}

} // namespace

class TestTagTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void buildTagTree_data();
    void buildTagTree();
    void nodesKeepTheirIdentityAcrossBuilds();
    void wideLevel();
    void tagValue();
};

void TestTagTree::buildTagTree_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("tree");

    QTest::newRow("empty") << QStringList() << QString();
    QTest::newRow("roots sorted, child under its root")
        << QStringList{"b", "a/c", "a"} << QStringLiteral("a=a{c=a/c} b=b");
    QTest::newRow("missing parent is made") << QStringList{"a/b"} << QStringLiteral("a=a{b=a/b}");
    QTest::newRow("children sorted at every level, duplicates ignored")
        << QStringList{"x/z/2", "x/y", "x/z/1", "x/z/2", "x"}
        << QStringLiteral("x=x{y=x/y z=x/z{1=x/z/1 2=x/z/2}}");
    QTest::newRow("case-sensitive names")
        << QStringList{"work", "Work/a"} << QStringLiteral("Work=Work{a=Work/a} work=work");
    QTest::newRow("empty pieces dropped")
        << QStringList{"", "/", "a//b/"} << QStringLiteral("a=a{b=a/b}");
}

void TestTagTree::buildTagTree()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, tree);
    QCOMPARE(render(TagTree::buildTagTree(paths)), tree);
}

void TestTagTree::nodesKeepTheirIdentityAcrossBuilds()
{
    // The sidebar compares its selected tag by identifier: a rebuild after
    // a save must give the same node the same identifier.
    const QStringList paths{"p/q", "r"};
    const QList<Tag> first = TagTree::buildTagTree(paths);
    QCOMPARE(TagTree::buildTagTree(QStringList{"r", "p/q", "s"}).first(), first.first());
    QCOMPARE(first.first().children.first().id, Tag::pathId(QStringLiteral("p/q")));
    QVERIFY(Tag::pathId(QStringLiteral("p/q")) != Tag::pathId(QStringLiteral("P/q")));
}

// A note may name a hundred thousand tags below one parent: the level is
// built once, each child found by name, not by a walk over its siblings.
void TestTagTree::wideLevel()
{
    QStringList paths;
    for (int i = 99'999; i >= 0; --i)
        paths.append(QStringLiteral("p/t%1").arg(i, 5, 10, QLatin1Char('0')));
    paths.append(QStringLiteral("p/t00007/x"));
    const QList<Tag> tree = TagTree::buildTagTree(paths);
    QCOMPARE(tree.size(), 1);
    const QList<Tag> &level = tree.first().children;
    QCOMPARE(level.size(), 100'000);
    QCOMPARE(level.first().fullPath, QStringLiteral("p/t00000"));
    QCOMPARE(level.last().fullPath, QStringLiteral("p/t99999"));
    QCOMPARE(level.at(7).children.size(), 1);
}

void TestTagTree::tagValue()
{
    const Tag plain(QStringLiteral("notes"), QString());
    QCOMPARE(plain.fullPath, QStringLiteral("notes"));
    QVERIFY(!plain.id.isNull());
    QVERIFY(Tag(QStringLiteral("notes"), QString()).id != plain.id);

    const QUuid id = QUuid::createUuid();
    const Tag a(id, QStringLiteral("a"), QStringLiteral("a"),
                {Tag(id, QStringLiteral("b"), QStringLiteral("a/b"))});
    Tag b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    b.children.first().fullPath = QStringLiteral("a/c");
    QVERIFY(a != b);
}

QTEST_GUILESS_MAIN(TestTagTree)
#include "tst_tagtree.moc"
