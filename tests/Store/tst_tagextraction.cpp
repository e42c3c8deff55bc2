#include "Store/Text/TagExtraction.h"

#include "Support/TestEnvironment.h"

#include <QtTest>

class TestTagExtraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void extractTags_data();
    void extractTags();
    void nestedTagCostsItsLength_data();
    void nestedTagCostsItsLength();
};

namespace {

// "#a/a/…/a" with the given number of levels.
QString nestedTag(int levels, const QString &level = QStringLiteral("a"))
{
    QStringList levelsText;
    for (int i = 0; i < levels; ++i)
        levelsText.append(level);
    return QLatin1Char('#') + levelsText.join(QLatin1Char('/'));
}

qsizetype totalLength(const QStringList &paths)
{
    qsizetype total = 0;
    for (const QString &path : paths)
        total += path.size();
    return total;
}

} // namespace

void TestTagExtraction::extractTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");

    // Grammar
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("only a hash") << QStringLiteral("#") << QStringList();
    QTest::newRow("heading is not a tag") << QStringLiteral("# Heading\n\ntext") << QStringList();
    QTest::newRow("level two heading") << QStringLiteral("## Title\n##Title") << QStringList();
    QTest::newRow("tag at start of text") << QStringLiteral("#Title here") << QStringList{"Title"};
    QTest::newRow("tag at start of a later line")
        << QStringLiteral("first\n#next") << QStringList{"next"};
    QTest::newRow("after a tab") << QStringLiteral("a\t#tab") << QStringList{"tab"};
    QTest::newRow("digits") << QStringLiteral("Issue #42") << QStringList{"42"};
    QTest::newRow("fragment of an address")
        << QStringLiteral("see http://x.pl/page#part") << QStringList();
    QTest::newRow("after parenthesis or backslash")
        << QStringLiteral("(#tag) \\#tag") << QStringList();
    QTest::newRow("hyphen ends the tag") << QStringLiteral("#my-tag") << QStringList{"my"};
    QTest::newRow("full stop ends the tag") << QStringLiteral("#done.") << QStringList{"done"};
    QTest::newRow("trailing slash") << QStringLiteral("#a/b/") << QStringList{"a", "a/b"};
    QTest::newRow("double slash") << QStringLiteral("#a//b") << QStringList{"a"};
    QTest::newRow("nested with parents")
        << QStringLiteral("#a/b/c and #a/d") << QStringList{"a", "a/b", "a/b/c", "a/d"};
    QTest::newRow("underscore") << QStringLiteral("#zadanie_pilne") << QStringList{"zadanie_pilne"};
    QTest::newRow("second hash after a letter")
        << QStringLiteral("#tag#more") << QStringList{"tag"};
    QTest::newRow("adjacent tags share no space")
        << QStringLiteral("#a #b") << QStringList{"a", "b"};
    QTest::newRow("duplicates once") << QStringLiteral("#x/y #x #x/y") << QStringList{"x", "x/y"};

    // Case and order
    QTest::newRow("case-sensitive") << QStringLiteral("#work #Work") << QStringList{"Work", "work"};
    QTest::newRow("upper case before lower")
        << QStringLiteral("#b #a #B") << QStringList{"B", "a", "b"};
    QTest::newRow("code point order, not UTF-16 units")
        << QStringLiteral("#\U0001D400 #\uFB01") << QStringList{"\uFB01", "\U0001D400"};

    // Scripts
    QTest::newRow("polish letters") << QStringLiteral("#zażółć gęślą") << QStringList{"zażółć"};
    QTest::newRow("combining mark stays in the tag")
        << QStringLiteral("#cafe\u0301 ok") << QStringList{"cafe\u0301"};
    QTest::newRow("two spellings of one tag count once")
        << QStringLiteral("#caf\u00E9 #cafe\u0301") << QStringList{"caf\u00E9"};
    QTest::newRow("nested across scripts") << QStringLiteral("#praca/Łódź_2 #日本語")
                                           << QStringList{"praca", "praca/Łódź_2", "日本語"};

    // Code
    QTest::newRow("inline code hides a tag") << QStringLiteral("`#x` and #y") << QStringList{"y"};
    QTest::newRow("fenced block hides a tag")
        << QStringLiteral("```\n#x\n```\n#y") << QStringList{"y"};
    QTest::newRow("same tag outside code counts")
        << QStringLiteral("```\n#x\n```\n#x") << QStringList{"x"};
    QTest::newRow("unclosed fence hides nothing")
        << QStringLiteral("#y\n```\n#x") << QStringList{"x", "y"};
    QTest::newRow("stray backtick pairs with a later one")
        << QStringLiteral("a ` b\n#hidden\nc ` #shown") << QStringList{"shown"};
    QTest::newRow("tilde fence is not code")
        << QStringLiteral("~~~\n#tilde\n~~~") << QStringList{"tilde"};

    // Depth
    QStringList deepest;
    for (int n = 1; n <= TagExtraction::maximumDepth; ++n)
        deepest.append(nestedTag(n).mid(1));
    QTest::newRow("deepest tag keeps every level")
        << nestedTag(TagExtraction::maximumDepth) << deepest;
    QTest::newRow("levels past the deepest are not part of the tag")
        << nestedTag(TagExtraction::maximumDepth + 5) + QStringLiteral(" #b")
        << deepest + QStringList{"b"};
}

void TestTagExtraction::extractTags()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tags);
    QCOMPARE(TagExtraction::extractTags(text), tags);
}

// Each level of a nested tag adds a parent path: the paths of a tag twice as
// long must take about twice the text, not four times.
void TestTagExtraction::nestedTagCostsItsLength_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("levels");
    QTest::newRow("one-letter levels") << QStringLiteral("a") << 500;
    QTest::newRow("long levels") << QString(200, u'ż') << 100;
}

void TestTagExtraction::nestedTagCostsItsLength()
{
    QFETCH(QString, level);
    QFETCH(int, levels);
    const QString shorter = nestedTag(levels, level);
    const QString longer = nestedTag(2 * levels, level);
    const QStringList shorterPaths = TagExtraction::extractTags(shorter);
    const QStringList longerPaths = TagExtraction::extractTags(longer);
    QVERIFY(!shorterPaths.isEmpty());
    const double ratio = double(totalLength(longerPaths)) / double(totalLength(shorterPaths));
    QVERIFY2(ratio <= 2.2, qPrintable(QStringLiteral("paths grew %1 times").arg(ratio)));
    QVERIFY(totalLength(longerPaths) <= TagExtraction::maximumDepth * longer.size());
}

QTEST_GUILESS_MAIN(TestTagExtraction)
#include "tst_tagextraction.moc"
