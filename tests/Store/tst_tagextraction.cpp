/*
 * Tests TagExtraction::extractTags and TagExtraction::inlineTag with tables of expected tags, a
 * growth bound for nested tags, and a second statement of the tag grammar as ICU regular
 * expressions. Each `_data` slot fills a QTest table, and its paired slot fetches the table row by
 * row. tagsByPatterns is the reference that the extraction must match exactly. It drops duplicates
 * through StringOrder::key and sorts through StringOrder::compareKeys. initTestCase isolates the
 * standard paths once, before any row runs.
 */
#include "Store/Text/StringOrder.h"
#include "Store/Text/TagExtraction.h"

#include "Support/TestEnvironment.h"

#include <QRandomGenerator>
#include <QtTest>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

class TestTagExtraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void extractTags_data();
    void extractTags();
    void nestedTagCostsItsLength_data();
    void nestedTagCostsItsLength();
    void sameTagsAsThePatterns_data();
    void sameTagsAsThePatterns();
    void inlineTag_data();
    void inlineTag();
};

namespace {

// "#a/a/…/a" with the given number of levels.
QString nestedTag(int levels, const QString &level = QStringLiteral("a"))
{
    QStringList levelsText;
    for (int i = 0; i < levels; ++i)
        levelsText.append(level);
    // nestedTag(3) gives "#a/a/a", nestedTag(2, "ż") gives "#ż/ż", and nestedTag(0) gives only
    // "#".
    return QLatin1Char('#') + levelsText.join(QLatin1Char('/'));
}

// Counts UTF-16 code units over all paths, which measures how much text the extracted paths hold.
qsizetype totalLength(const QStringList &paths)
{
    qsizetype total = 0;
    for (const QString &path : paths)
        total += path.size();
    return total;
}

// The grammar as ICU regular expressions, applied as the patterns read:
// fenced blocks removed, then inline code, then every tag found. The
// extraction must give exactly what these give.
QStringList tagsByPatterns(const QString &text)
{
    // Returns nullptr when a pattern fails to compile, so the caller can return a sentinel instead
    // of dereferencing it.
    const auto compile = [](const QString &pattern) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(reinterpret_cast<const char16_t *>(pattern.utf16()),
                               int32_t(pattern.size())),
            0, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    };
    // The patterns are static, so they are compiled once for all rows. The lazy `*?` ends a fence
    // at the nearest later fence. A fence with no closing fence therefore matches nothing, as the
    // row "unclosed fence hides nothing" expects.
    static const auto fence = compile(QStringLiteral("```[\\s\\S]*?```"));
    static const auto inlineCode = compile(QStringLiteral("`[^`]+`"));
    // A tag must follow the text start or white space. The `{0,maximumDepth-1}` repeat allows at
    // most maximumDepth levels, and each slash must be followed by at least one word character.
    // Without a multiline flag, `^` matches only the text start, so tags on later lines rely on
    // `\s` matching the newline.
    static const auto tag = compile(QStringLiteral("(?:^|\\s)#([\\w]+(?:/[\\w]+){0,%1})")
                                        .arg(TagExtraction::maximumDepth - 1));
    // A one-element sentinel list makes every comparison fail visibly instead of crashing.
    if (!fence || !inlineCode || !tag)
        return {QStringLiteral("<pattern failed>")};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString remaining(reinterpret_cast<const UChar *>(text.utf16()),
                                 int32_t(text.size()));
    // Fences are removed before inline code, so backticks inside a fence never pair with inline
    // ones. Each match is replaced with nothing, which joins the text on either side. For example,
    // "x```c```#y" becomes "x#y", which has no tag because "#" follows a letter.
    for (const auto *pattern : {fence.get(), inlineCode.get()}) {
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(remaining, status));
        remaining = matcher->replaceAll(icu::UnicodeString(), status);
    }
    std::unique_ptr<icu::RegexMatcher> matcher(tag->matcher(remaining, status));
    // Sorts the map the way the extraction is expected to order its result, for example "B", "a",
    // "b".
    struct KeyLess
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return StringOrder::compareKeys(a, b) < 0;
        }
    };
    std::map<QString, QString, KeyLess> found;
    // The loop ends when there are no more matches or when ICU reports an error.
    while (matcher->find(status) && U_SUCCESS(status)) {
        const icu::UnicodeString group = matcher->group(1, status);
        const QString path(reinterpret_cast<const QChar *>(group.getBuffer()), group.length());
        // Each slash yields a parent prefix, so "a/b/c" adds "a" and "a/b" here and "a/b/c" after
        // the loop.
        for (qsizetype slash = path.indexOf(u'/'); slash >= 0;
             slash = path.indexOf(u'/', slash + 1))
            found.try_emplace(StringOrder::key(path.first(slash)), path.first(slash));
        found.try_emplace(StringOrder::key(path), path);
    }
    QStringList result;
    for (const auto &entry : found)
        result.append(entry.second);
    // Any ICU error replaces the whole result with a sentinel, so a failure cannot be mistaken for
    // an empty tag list.
    return U_SUCCESS(status) ? result : QStringList{QStringLiteral("<match failed>")};
}

void appendCodePoint(QString &text, char32_t c)
{
    // fromUcs4 writes a code point above 0xFFFF as a surrogate pair, so the text grows by one or
    // two units.
    text += QString::fromUcs4(&c, 1);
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
    // In "##Title" the second hash follows a hash, not white space. In "## Title" the first hash
    // is followed by a non-word character.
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
    // The regex needs a word character after each slash, so the tag stops at "a/b".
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
    // In UTF-16, the first unit of the supplementary character is a high surrogate, which is below
    // 0xFB01. Code point order puts the characters the other way round.
    QTest::newRow("code point order, not UTF-16 units")
        << QStringLiteral("#\U0001D400 #\uFB01") << QStringList{"\uFB01", "\U0001D400"};

    // Scripts
    QTest::newRow("polish letters") << QStringLiteral("#zażółć gęślą") << QStringList{"zażółć"};
    QTest::newRow("combining mark stays in the tag")
        << QStringLiteral("#cafe\u0301 ok") << QStringList{"cafe\u0301"};
    // Both spellings share one key, and the first spelling seen is the one returned.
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
    // The inline-code pattern `[^`]+` spans newlines, so the backtick on the first line pairs with
    // the one on the third and hides "#hidden".
    QTest::newRow("stray backtick pairs with a later one")
        << QStringLiteral("a ` b\n#hidden\nc ` #shown") << QStringList{"shown"};
    QTest::newRow("tilde fence is not code")
        << QStringLiteral("~~~\n#tilde\n~~~") << QStringList{"tilde"};

    // Depth
    QStringList deepest;
    // Lists every prefix from "a" up to maximumDepth levels, without the hash.
    for (int n = 1; n <= TagExtraction::maximumDepth; ++n)
        deepest.append(nestedTag(n).mid(1));
    QTest::newRow("deepest tag keeps every level")
        << nestedTag(TagExtraction::maximumDepth) << deepest;
    // The tag ends after maximumDepth levels, and the slashes left over follow no white space. "
    // #b" is still found afterwards.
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

// The ratio compares the total path text of the tag with twice the levels against that of the
// original tag.
void TestTagExtraction::nestedTagCostsItsLength()
{
    QFETCH(QString, level);
    QFETCH(int, levels);
    const QString shorter = nestedTag(levels, level);
    const QString longer = nestedTag(2 * levels, level);
    const QStringList shorterPaths = TagExtraction::extractTags(shorter);
    const QStringList longerPaths = TagExtraction::extractTags(longer);
    // This check also keeps the ratio from dividing by zero.
    QVERIFY(!shorterPaths.isEmpty());
    const double ratio = double(totalLength(longerPaths)) / double(totalLength(shorterPaths));
    QVERIFY2(ratio <= 2.2, qPrintable(QStringLiteral("paths grew %1 times").arg(ratio)));
    // Since a tag holds at most maximumDepth levels, there are at most that many paths, and none
    // is longer than the text.
    QVERIFY(totalLength(longerPaths) <= TagExtraction::maximumDepth * longer.size());
}

// Every code point as the character after a tag's first letter (is it a word
// character?) and before a hash sign (is it white space?), and random texts
// of the characters the grammar cares about: the same tags as the patterns.
void TestTagExtraction::sameTagsAsThePatterns_data()
{
    QTest::addColumn<QString>("text");
    for (char32_t plane = 0; plane <= 0x10; ++plane) {
        QString words;
        QString spaces;
        for (char32_t c = plane << 16; c < ((plane + 1) << 16); ++c) {
            // Surrogate code points are skipped because they cannot stand alone in UTF-16.
            // Unpaired surrogates are covered by their own row.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // Writes "#x<c>y". The tag is "x<c>y" only if c counts as a word character, and
            // otherwise "x" or nothing.
            words += QStringLiteral("#x");
            appendCodePoint(words, c);
            words += QStringLiteral("y\n");
            // Writes "z<c>#t<n>". Tag "t<n>" is found only if c counts as white space, and the
            // number n keeps each such tag distinct.
            spaces += u'z';
            appendCodePoint(spaces, c);
            spaces += QStringLiteral("#t%1\n").arg(quint32(c));
        }
        QTest::addRow("word characters of plane %u", unsigned(plane)) << words;
        QTest::addRow("white space of plane %u", unsigned(plane)) << spaces;
    }

    // These are the pieces the grammar reacts to: hashes, backticks, fences, slashes, several
    // kinds of white space, combining and joining marks, and letters from other scripts.
    const QStringList pieces = {"#",  "`",  "```", "/",      " ",      "\n",     "\t",     "\v",
                                "a",  "ż",  "_",   "-",      "\u0301", "\u00A0", "\u2028", "\u0085",
                                "\r", "日", "#a", "\U0001D400", "\u200D", "//",     "1",      "\uFB01"};
    // The fixed seed gives the same 40 texts of 3000 pieces on every run.
    QRandomGenerator random(11);
    for (int round = 0; round < 40; ++round) {
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += pieces[int(random.bounded(qsizetype(pieces.size())))];
        QTest::addRow("random text %d", round) << text;
    }
    // Lone high and low surrogates stand next to tags and hashes.
    QTest::newRow("unpaired surrogates")
        << QStringLiteral("#a") + QChar(0xD800) + QStringLiteral("b #") + QChar(0xDC00) +
            QStringLiteral(" #c") + QChar(0xD83D);
}

void TestTagExtraction::sameTagsAsThePatterns()
{
    QFETCH(QString, text);
    const QStringList expected = tagsByPatterns(text);
    const QStringList actual = TagExtraction::extractTags(text);
    // On a mismatch, the failure names the first differing index. value(i) gives an empty string
    // past the end of the shorter list.
    if (actual != expected) {
        qsizetype i = 0;
        while (i < std::min(actual.size(), expected.size()) && actual[i] == expected[i])
            ++i;
        QFAIL(qPrintable(QStringLiteral("first difference at %1: %2 vs %3")
                             .arg(i)
                             .arg(actual.value(i), expected.value(i))));
    }
}

// A tag path written into a text reads back as the same path, or it is not
// written at all.
void TestTagExtraction::inlineTag_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("writable");
    QTest::newRow("one level") << QStringLiteral("projekt") << true;
    QTest::newRow("nested") << QStringLiteral("work/projects/alpha") << true;
    QTest::newRow("digits, underscore") << QStringLiteral("2026_plan") << true;
    QTest::newRow("other scripts") << QStringLiteral("żółw/日本/קוד") << true;
    QTest::newRow("combining mark") << QStringLiteral("cafe\u0301") << true;
    QTest::newRow("32 levels") << nestedTag(TagExtraction::maximumDepth).mid(1) << true;
    QTest::newRow("33 levels") << nestedTag(TagExtraction::maximumDepth + 1).mid(1) << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("a space") << QStringLiteral("dwa słowa") << false;
    QTest::newRow("a hyphen") << QStringLiteral("my-tag") << false;
    QTest::newRow("an empty level") << QStringLiteral("a//b") << false;
    QTest::newRow("a slash at the end") << QStringLiteral("a/") << false;
    QTest::newRow("a hash sign") << QStringLiteral("#a") << false;
    QTest::newRow("a backtick") << QStringLiteral("a`b") << false;
}

// Each accepted path must read back as "#" plus the path. The preceding "# Tytuł" line is a
// heading and must not make a tag.
void TestTagExtraction::inlineTag()
{
    QFETCH(QString, path);
    QFETCH(bool, writable);
    const std::optional<QString> written = TagExtraction::inlineTag(path);
    QCOMPARE(written.has_value(), writable);
    if (!written)
        return;
    QCOMPARE(*written, QStringLiteral("#") + path);
    // On its own line in a longer text, it is that text's tag.
    QVERIFY(TagExtraction::extractTags(QStringLiteral("# Tytuł\n") + *written +
                                       QStringLiteral("\ndalej"))
                .contains(path));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestTagExtraction)
#include "tst_tagextraction.moc"
