#include "Assistant/LineSplitter.h"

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
        QTest::newRow("CRLF torn between reads")
            << QList<QByteArray>{"a\r", "\nb\r", "\n"}
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("two-byte letter torn")
            << QList<QByteArray>{"\xc5", "\x82\xc3\xb3\x64\xc5\xba\n"}
            << QStringList{QStringLiteral("łódź")};
        QTest::newRow("emoji torn after each byte")
            << QList<QByteArray>{"x\xf0", "\x9f", "\x91", "\x8d\n"}
            << QStringList{QStringLiteral("x👍")};
        QTest::newRow("empty lines kept")
            << QList<QByteArray>{"\n\r\n", "\n"} << QStringList{QString(), QString(), QString()};
        QTest::newRow("CR inside a line stays")
            << QList<QByteArray>{"a\rb\n"} << QStringList{QStringLiteral("a\rb")};
        QTest::newRow("unfinished last line")
            << QList<QByteArray>{"a\nlast"}
            << QStringList{QStringLiteral("a"), QStringLiteral("last")};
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
        QVERIFY(!splitter.finish());
    }
};

QTEST_GUILESS_MAIN(LineSplitterTest)
#include "tst_linesplitter.moc"
