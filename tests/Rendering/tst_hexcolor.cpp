/*
 * Checks, with data-driven Qt tests, how HexColor::fromHex reads colour text into a QColor and how
 * HexColor::hexString writes a QColor back as "#RRGGBB". Each _data function fills a table of
 * named rows, and QtTest runs the test function of the same name once per row, reading the row's
 * columns through QFETCH. The last test reads and then writes 256 colours, one per byte value, to
 * show that no channel drifts on the way through.
 */
#include "Rendering/HexColor.h"

#include "Support/TestEnvironment.h"

#include <QtTest>

class TestHexColor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void fromHex_data();
    void fromHex();
    void hexString_data();
    void hexString();
    void everyByteRoundTrips();
};

void TestHexColor::fromHex_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("alpha");

    QTest::newRow("hash and six digits") << QStringLiteral("#FF8000") << 255 << 128 << 0 << 255;
    QTest::newRow("lower case, whitespace around")
        << QStringLiteral("  #00ff80\n") << 0 << 255 << 128 << 255;
    QTest::newRow("eight digits are RRGGBBAA")
        << QStringLiteral("11223380") << 0x11 << 0x22 << 0x33 << 0x80;
    QTest::newRow("hash and eight digits")
        << QStringLiteral("#12345678") << 0x12 << 0x34 << 0x56 << 0x78;
    // "#FFF" is not expanded to "#FFFFFF". It is read as the number 0xFFF, which as RRGGBB is
    // 0x000FFF: red 0, green 0x0F = 15, blue 0xFF = 255. With fewer than eight characters, alpha
    // stays 255.
    QTest::newRow("three digits not expanded") << QStringLiteral("#FFF") << 0 << 15 << 255 << 255;
    QTest::newRow("no hexadecimal digit") << QStringLiteral("#xyz") << 0 << 0 << 0 << 255;
    // Eight characters take the RRGGBBAA form even when none of them is a digit, so the value 0
    // sets alpha to 0 as well. In the row above, "#xyz" has three characters, so it keeps alpha
    // 255.
    QTest::newRow("eight characters without a digit")
        << QStringLiteral("zzzzzzzz") << 0 << 0 << 0 << 0;
    QTest::newRow("empty") << QString() << 0 << 0 << 0 << 255;
    // "ABCDEFxy" after the hash counts eight characters, so RRGGBBAA applies, but reading stops at
    // the first non-digit. That leaves 0xABCDEF, which as 0x00ABCDEF puts 0 in red and 0xEF in
    // alpha.
    QTest::newRow("digits stop at a non-digit")
        << QStringLiteral("#ABCDEFxy") << 0 << 0xAB << 0xCD << 0xEF;
    // With the "0x" prefix the text is eight characters long, so the RRGGBBAA form applies again:
    // 0x1A2B3C becomes 0x001A2B3C, giving red 0 and alpha 0x3C. The six-character row below keeps
    // alpha 255.
    QTest::newRow("0x prefix, six digits")
        << QStringLiteral("0x1A2B3C") << 0 << 0x1A << 0x2B << 0x3C;
    QTest::newRow("0x prefix, short") << QStringLiteral("0x1A2B") << 0 << 0x1A << 0x2B << 255;
    // When there are more digits than fit, every channel saturates at 255 rather than wrapping.
    QTest::newRow("overflowing digits")
        << QStringLiteral("#123456789ABCDEF012") << 255 << 255 << 255 << 255;
}

void TestHexColor::fromHex()
{
    QFETCH(QString, hex);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(int, alpha);

    const QColor c = HexColor::fromHex(hex);
    QVERIFY(c.isValid());
    QCOMPARE(c.red(), red);
    QCOMPARE(c.green(), green);
    QCOMPARE(c.blue(), blue);
    QCOMPARE(c.alpha(), alpha);
    // Components are exact byte fractions, as a theme's colour must be.
    QCOMPARE(c.alphaF() * 255.0f, float(alpha));
}

void TestHexColor::hexString_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("hex");

    QTest::newRow("opaque") << QColor(255, 0, 16) << QStringLiteral("#FF0010");
    QTest::newRow("alpha not written")
        << QColor::fromRgbF(0.0f, 0.0f, 1.0f, 0.5f) << QStringLiteral("#0000FF");
    // 0.999 × 255 = 254.745 is truncated to 254 (FE), not rounded to FF. Likewise, 0.5 × 255 =
    // 127.5 gives 127 (7F).
    QTest::newRow("0.999 truncates to FE")
        << QColor::fromRgbF(0.999f, 0.0f, 0.0f) << QStringLiteral("#FE0000");
    QTest::newRow("0.5 truncates to 7F")
        << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << QStringLiteral("#7F7F7F");
    QTest::newRow("other colour model")
        << QColor::fromHsv(120, 255, 255) << QStringLiteral("#00FF00");
    // Channels outside 0..1 are clamped, so 1.5 writes FF and -0.25 writes 00.
    QTest::newRow("wide gamut clamped")
        << QColor::fromRgbF(1.5f, -0.25f, 1.0f) << QStringLiteral("#FF00FF");
    QTest::newRow("invalid colour") << QColor() << QStringLiteral("#000000");
}

void TestHexColor::hexString()
{
    QFETCH(QColor, color);
    QFETCH(QString, hex);
    QCOMPARE(HexColor::hexString(color), hex);
}

void TestHexColor::everyByteRoundTrips()
{
    // A colour read from a theme and written back must not drift by one
    // (a float just below a whole number would truncate one too low).
    for (int v = 0; v < 256; ++v) {
        // Green runs opposite to red, and blue is v XOR 0x5A, so the three channels hold different
        // bytes on most rows. Upper case matches the digits hexString writes, so QCOMPARE can
        // compare the strings exactly.
        const QString hex = QStringLiteral("#%1%2%3")
                                .arg(v, 2, 16, QLatin1Char('0'))
                                .arg(255 - v, 2, 16, QLatin1Char('0'))
                                .arg(v ^ 0x5A, 2, 16, QLatin1Char('0'))
                                .toUpper();
        QCOMPARE(HexColor::hexString(HexColor::fromHex(hex)), hex);
    }
}

QTEST_GUILESS_MAIN(TestHexColor)
#include "tst_hexcolor.moc"
