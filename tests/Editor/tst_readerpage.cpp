/*
 * Checks ReaderPage's static helpers with Qt Test. build's HTML is compared with a golden fixture
 * and searched for script tags. windowTitle is checked for its fallback on an empty note title,
 * and opensExternally against a table of URLs. Each _data slot fills rows that QFETCH reads in the
 * test slot of the same name.
 */
#include "Editor/ReaderPage.h"
#include "Support/TestEnvironment.h"

#include <QFile>
#include <QTest>

class ReaderPageTest : public QObject
{
    Q_OBJECT

private slots:
    // tests/fixtures/reader/page.html is the page for the CSS "/* theme */"
    // and the body "<h1 id=\"t\">Title</h1>\n<p>Text</p>\n".
    void thePageMatchesItsGoldenFile()
    {
        // The golden file must equal exactly what build returns for this CSS and body, so changing
        // either argument means regenerating the fixture.
        QFile golden(TestEnvironment::fixturePath(QStringLiteral("reader/page.html")));
        // QVERIFY returns from the slot on failure, so the comparison never runs against an
        // unopened file.
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(ReaderPage::build(QStringLiteral("/* theme */"),
                                   QStringLiteral("<h1 id=\"t\">Title</h1>\n<p>Text</p>\n")),
                 QString::fromUtf8(golden.readAll()));
    }

    void thePageHasNoScript()
    {
        // Even empty CSS and body must give a page with no "<script" text anywhere, since the
        // check is a plain substring search.
        QVERIFY(!ReaderPage::build(QString(), QString()).contains(QStringLiteral("<script")));
    }

    void theTitle_data()
    {
        QTest::addColumn<QString>("noteTitle");
        QTest::addColumn<QString>("windowTitle");
        QTest::newRow("a title") << "Plan na jutro"
                                 << "Plan na jutro";
        // An empty note title falls back to the fixed title "Reader".
        QTest::newRow("none") << ""
                              << "Reader";
    }

    void theTitle()
    {
        QFETCH(QString, noteTitle);
        QFETCH(QString, windowTitle);
        QCOMPARE(ReaderPage::windowTitle(noteTitle), windowTitle);
    }

    void links_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/a?b=c" << true;
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("web address with fragment") << "https://example.org/doc#part" << true;
        QTest::newRow("mail") << "mailto:anna@example.org" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
        // Per these rows, only http and https with a host and mailto with an address open, in any
        // scheme case; every other scheme and the empty address stay inside.
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "myapp://do-something" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("place in the page") << "qf-page://page/1#intro" << false;
        QTest::newRow("data") << "data:text/html,hi" << false;
        QTest::newRow("web address without host") << "https:///path" << false;
        QTest::newRow("empty mail address") << "mailto:" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void links()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // Each address goes through QUrl first, so the empty row tests an empty QUrl.
        QCOMPARE(ReaderPage::opensExternally(QUrl(address)), opens);
    }
};

// This runs the tests under a QCoreApplication with no widgets; the moc include supplies the
// meta-object code for a Q_OBJECT class declared in a .cpp.
QTEST_GUILESS_MAIN(ReaderPageTest)
#include "tst_readerpage.moc"
