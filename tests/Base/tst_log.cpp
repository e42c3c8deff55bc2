#include "Base/Log.h"
#include "Support/StdoutCapture.h"

#include <QtTest>

class LogTest : public QObject
{
    Q_OBJECT

private slots:
    // A name taken from outside (a file name, an error text) cannot add a
    // line of its own or drive the terminal: what line() writes is always
    // one line.
    void textIsWrittenAsOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain text stays") << u"[AppDelegate] Otwieram „zażółć.md” 📝"_qs
                                          << u"[AppDelegate] Otwieram „zażółć.md” 📝"_qs;
        QTest::newRow("line break")
            << u"note\n[BookmarkManager] forged.md"_qs << u"note\\n[BookmarkManager] forged.md"_qs;
        QTest::newRow("carriage return and tab") << u"a\rb\tc"_qs << u"a\\rb\\tc"_qs;
        QTest::newRow("terminal escape") << u"\x1b[2J.md"_qs << u"\\x1b[2J.md"_qs;
        QTest::newRow("nul and delete") << QString(u"a\0b\x7f"_qs) << u"a\\x00b\\x7f"_qs;
        QTest::newRow("next line") << u"a\u0085b"_qs << u"a\\x85b"_qs;
        QTest::newRow("line and paragraph separators")
            << u"a\u2028b\u2029"_qs << u"a\\u2028b\\u2029"_qs;
    }

    void textIsWrittenAsOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        StdoutCapture output;
        Log::line(text);
        QCOMPARE(output.text(), written + u'\n');
    }
};

QTEST_GUILESS_MAIN(LogTest)
#include "tst_log.moc"
