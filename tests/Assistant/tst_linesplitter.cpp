/*
 * Tests LineSplitter, which takes raw bytes through feed in reads of any size, returns each line
 * completed at a line feed, and hands over any unfinished last line from finish. Lines are cut on
 * bytes before decoding, so a character split across reads still comes out whole, and a CR
 * directly before the LF is dropped. With a byte limit, the splitter drops a line that grows past
 * it and stays overflowed from then on.
 */
#include "Assistant/Providers/LineSplitter.h"

#include <QtTest>

class LineSplitterTest : public QObject
{
    Q_OBJECT

private slots:
    void splitsBytesAtLineFeedsBeforeDecoding_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one read, LF and CRLF")
            << QList<QByteArray>{"a\nb\r\nc"}
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // The CR of a CRLF arrives in one read and its LF in the next, and the CR is still
        // removed.
        QTest::newRow("CRLF torn between reads")
            << QList<QByteArray>{"a\r", "\nb\r", "\n"}
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("two-byte letter torn")
            << QList<QByteArray>{"\xc5", "\x82\xc3\xb3\x64\xc5\xba\n"}
            << QStringList{QStringLiteral("łódź")};
        QTest::newRow("emoji torn after each byte")
            << QList<QByteArray>{"x\xf0", "\x9f", "\x91", "\x8d\n"}
            << QStringList{QStringLiteral("x👍")};
        // "\n\r\n" and then "\n" give three empty lines, the CRLF counting as one line end.
        QTest::newRow("empty lines kept")
            << QList<QByteArray>{"\n\r\n", "\n"} << QStringList{QString(), QString(), QString()};
        QTest::newRow("CR inside a line stays")
            << QList<QByteArray>{"a\rb\n"} << QStringList{QStringLiteral("a\rb")};
        QTest::newRow("unfinished last line")
            << QList<QByteArray>{"a\nlast"}
            << QStringList{QStringLiteral("a"), QStringLiteral("last")};
        // An empty read yields no lines, and finish then has nothing to hand over.
        QTest::newRow("nothing") << QList<QByteArray>{""} << QStringList{};
    }
    void splitsBytesAtLineFeedsBeforeDecoding()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, lines);
        LineSplitter splitter;
        QStringList got;
        for (const QByteArray &read : reads)
            got += splitter.feed(read);
        if (const std::optional<QString> last = splitter.finish())
            got.append(*last);
        QCOMPARE(got, lines);
        // finish hands over the last line only once, so a second call gives nothing.
        QVERIFY(!splitter.finish());
    }

    // An endless line holds no more than the limit, whichever way its bytes
    // arrive; the lines before it still come out.
    void lineLongerThanTheLimitIsDroppedNotHeld_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<bool>("withLineFeed");
        QTest::newRow("in small reads, no line feed") << QByteArray(100, 'a') << false;
        QTest::newRow("in large reads, no line feed") << QByteArray(5000, 'a') << false;
        QTest::newRow("whole line in one read") << QByteArray(5000, 'a') << true;
    }
    void lineLongerThanTheLimitIsDroppedNotHeld()
    {
        QFETCH(QByteArray, read);
        QFETCH(bool, withLineFeed);
        LineSplitter splitter(1000);
        QCOMPARE(splitter.feed("ok\n"), QStringList{QStringLiteral("ok")});
        qsizetype largestHeld = 0;
        // Feeds until the splitter reports overflow, at most 200 times. largestHeld records the
        // most bytes held after any feed, and that must stay within the limit of 1000.
        for (int i = 0; i < 200 && !splitter.overflowed(); ++i) {
            QCOMPARE(splitter.feed(withLineFeed ? read + '\n' : read), QStringList{});
            largestHeld = qMax(largestHeld, splitter.pendingBytes());
        }
        QVERIFY(splitter.overflowed());
        QVERIFY(largestHeld <= 1000);
        // Once overflowed, nothing is held, and every later feed and finish yields nothing,
        // including a complete line.
        QCOMPARE(splitter.pendingBytes(), 0);
        QCOMPARE(splitter.feed("later\n"), QStringList{});
        QVERIFY(!splitter.finish());
    }

    void lineOfExactlyTheLimitIsKept()
    {
        LineSplitter splitter(4);
        // "ab" and then "cd\r" make five held bytes against a limit of four. The CR counts even
        // though an LF could follow, so this overflows.
        QCOMPARE(splitter.feed("ab"), QStringList{});
        QCOMPARE(splitter.feed("cd\r"), QStringList{});
        QVERIFY(splitter.overflowed());
        LineSplitter exact(4);
        // Exactly four bytes before the LF stay within the limit and come out. The remaining "ef"
        // is held for finish.
        QCOMPARE(exact.feed("abcd\nef"), QStringList{QStringLiteral("abcd")});
        QCOMPARE(exact.finish(), std::optional<QString>(QStringLiteral("ef")));
        QVERIFY(!exact.overflowed());
    }
};

QTEST_GUILESS_MAIN(LineSplitterTest)
#include "tst_linesplitter.moc"
