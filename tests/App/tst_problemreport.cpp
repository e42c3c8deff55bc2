#include "App/AppCommands.h"
#include "App/ProblemReport.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QUrlQuery>
#include <QtTest>

class ProblemReportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void subjectAndBody_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        const QString system = u"Debian GNU/Linux 12 (bookworm)"_qs;
        QTest::newRow("version and build")
            << u"1.4"_qs << u"27"_qs << u"qel Folian 1.4 (27) \u2014 feedback"_qs
            << u"\n\n---\nqel Folian 1.4 (27)\n"_qs + system;
        QTest::newRow("no build") << u"1.4"_qs << QString()
                                  << u"qel Folian 1.4 (?) \u2014 feedback"_qs
                                  << u"\n\n---\nqel Folian 1.4 (?)\n"_qs + system;
        QTest::newRow("nothing known")
            << QString() << QString() << u"qel Folian ? (?) \u2014 feedback"_qs
            << u"\n\n---\nqel Folian ? (?)\n"_qs + system;
        QTest::newRow("build with symbols")
            << u"2.0 beta"_qs << u"7&body=x"_qs
            << u"qel Folian 2.0 beta (7&body=x) \u2014 feedback"_qs
            << u"\n\n---\nqel Folian 2.0 beta (7&body=x)\n"_qs + system;
    }
    void subjectAndBody()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const QString system = u"Debian GNU/Linux 12 (bookworm)"_qs;
        QCOMPARE(ProblemReport::subject(version, build), subject);
        QCOMPARE(ProblemReport::body(version, build, system), body);

        const QUrl url =
            ProblemReport::mailtoURL(u"support@qel.example"_qs, version, build, system);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), u"mailto"_qs);
        QCOMPARE(url.path(), u"support@qel.example"_qs);
        const QByteArray encoded = url.toEncoded();
        // Spaces, line feeds, the em dash and the query's own characters are
        // all percent-encoded, so the subject and body arrive whole.
        const QByteArray query = encoded.mid(encoded.indexOf('?') + 1);
        QCOMPARE(query.count('&'), 1);
        QVERIFY(!query.contains(' ') && !query.contains('\n'));
        QVERIFY(query.startsWith("subject=qel%20Folian%20"));
        QVERIFY(query.contains("%E2%80%94%20feedback&body=%0A%0A---%0Aqel%20Folian%20"));
        const QUrlQuery items(url);
        QCOMPARE(items.queryItemValue(u"subject"_qs, QUrl::FullyDecoded), subject);
        QCOMPARE(items.queryItemValue(u"body"_qs, QUrl::FullyDecoded), body);
    }

    void supportAddressMustBePlain_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << u"help@qel.example"_qs << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no at") << u"qel.example"_qs << false;
        QTest::newRow("query injected") << u"a@b.example?bcc=x@y.example"_qs << false;
        QTest::newRow("two addresses") << u"a@b.example,c@d.example"_qs << false;
        QTest::newRow("space") << u"a b@c.example"_qs << false;
    }
    void supportAddressMustBePlain()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(ProblemReport::mailtoURL(address, u"1"_qs, u"1"_qs, u"Linux"_qs).isValid(), valid);
    }

    void commandsOpenTheReportAndTheSite()
    {
        TemporarySettings temporary;
        AppState state;
        AppNotifications notifications;
        AppCommands commands(state, notifications, temporary.settings());
        QList<QUrl> opened;
        commands.setURLOpener([&](const QUrl &url) {
            opened << url;
            return false;
        });
        commands.reportProblem();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), u"mailto"_qs);
        QCOMPARE(opened[0].path(), temporary.settings().supportEmail());
        QVERIFY(QUrlQuery(opened[0])
                    .queryItemValue(u"body"_qs, QUrl::FullyDecoded)
                    .endsWith(AppCommands::systemName()));

        // A site address that is not a web address opens nothing.
        temporary.settings().setValue(Settings::websiteAddressKey, u"file:///etc/passwd"_qs);
        commands.openWebsite();
        QCOMPARE(opened.size(), 1);
        QVERIFY(commands.websiteDomain().isEmpty());
        temporary.settings().setValue(Settings::websiteAddressKey, u"https://folian.example/"_qs);
        commands.openWebsite();
        QCOMPARE(opened.last(), QUrl(u"https://folian.example/"_qs));
        QCOMPARE(commands.websiteDomain(), u"folian.example"_qs);
    }
};

QTEST_GUILESS_MAIN(ProblemReportTest)
#include "tst_problemreport.moc"
