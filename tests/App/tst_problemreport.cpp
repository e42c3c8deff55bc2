/*
 * Checks that ProblemReport turns a version, build and system description into a feedback subject,
 * a body and a mailto URL whose query survives percent-encoding, and that it refuses any support
 * address that is not one plain address. AppCommands is then driven with settings and with URL and
 * mail openers that only record what they receive. That shows both commands stay idle until their
 * settings are filled in, and that the site command rejects addresses that are not web addresses.
 * Last, MailtoLauncher is run against a shell script written as its program, which records its
 * arguments and ends with each row's status, to show which outcomes count as a started mail
 * program.
 */
#include "App/AppCommands.h"
#include "App/MailtoLauncher.h"
#include "App/ProblemReport.h"
#include "Base/Settings.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <QtTest>
#include <optional>

class ProblemReportTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every row, so each test works against isolated standard paths.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void subjectAndBody_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // The system line is always appended last, after the version line.
        const QString system = u"Debian GNU/Linux 12 (bookworm)"_qs;
        // The subject reads "name version (build) — feedback"; the body opens with two empty lines
        // and a "---" line, then repeats the same name and version line, then the system text.
        QTest::newRow("version and build")
            << u"1.4"_qs << u"27"_qs << u"qel Folian 1.4 (27) \u2014 feedback"_qs
            << u"\n\n---\nqel Folian 1.4 (27)\n"_qs + system;
        // A null build is written as "?" in both subject and body.
        QTest::newRow("no build") << u"1.4"_qs << QString()
                                  << u"qel Folian 1.4 (?) \u2014 feedback"_qs
                                  << u"\n\n---\nqel Folian 1.4 (?)\n"_qs + system;
        // With nothing known, both the version and the build fall back to "?".
        QTest::newRow("nothing known")
            << QString() << QString() << u"qel Folian ? (?) \u2014 feedback"_qs
            << u"\n\n---\nqel Folian ? (?)\n"_qs + system;
        // A build carrying '&' and '=' stays verbatim in the decoded text, so encoding alone must
        // keep it from splitting the query.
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

        // The URL is built from the address and the same three values that subject and body
        // receive.
        const QUrl url =
            ProblemReport::mailtoURL(u"support@qel.example"_qs, version, build, system);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), u"mailto"_qs);
        // The path is the address alone; subject and body go only into the query.
        QCOMPARE(url.path(), u"support@qel.example"_qs);
        const QByteArray encoded = url.toEncoded();
        // Spaces, line feeds, the em dash and the query's own characters are
        // all percent-encoded, so the subject and body arrive whole.
        const QByteArray query = encoded.mid(encoded.indexOf('?') + 1);
        // Only the separator between subject and body may stay a bare '&'. In the "build with
        // symbols" row, the build's '&' appears in both subject and body, so without encoding the
        // count would be 3.
        QCOMPARE(query.count('&'), 1);
        QVERIFY(!query.contains(' ') && !query.contains('\n'));
        QVERIFY(query.startsWith("subject=qel%20Folian%20"));
        // "%E2%80%94" is the UTF-8 encoding of the em dash U+2014 that ends the subject, followed
        // directly by the separator and the encoded body start.
        QVERIFY(query.contains("%E2%80%94%20feedback&body=%0A%0A---%0Aqel%20Folian%20"));
        // Decoding the query fully must give back exactly the strings compared above.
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
        // An address that carries its own query part would add further mail fields, so no valid
        // URL comes back.
        QTest::newRow("query injected") << u"a@b.example?bcc=x@y.example"_qs << false;
        QTest::newRow("two addresses") << u"a@b.example,c@d.example"_qs << false;
        QTest::newRow("space") << u"a b@c.example"_qs << false;
    }
    void supportAddressMustBePlain()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        // An address that is not accepted yields an invalid QUrl, and isValid is the only signal
        // checked here.
        QCOMPARE(ProblemReport::mailtoURL(address, u"1"_qs, u"1"_qs, u"Linux"_qs).isValid(), valid);
    }

    void commandsOpenTheReportAndTheSite()
    {
        TemporarySettings temporary;
        AppState state;
        AppNotifications notifications;
        AppCommands commands(state, notifications, temporary.settings());
        QList<QUrl> opened;
        // Records each site URL instead of launching anything; its return value is not asserted in
        // this test.
        commands.setURLOpener([&](const QUrl &url) {
            opened << url;
            return false;
        });
        QList<QUrl> mailed;
        // Calls done(true) before returning, so any failure signal would already have fired by the
        // time reportProblem returns.
        commands.setMailOpener([&](const QUrl &url, std::function<void(bool)> done) {
            mailed << url;
            done(true);
        });
        QSignalSpy failed(&commands, &AppCommands::problemReportFailed);

        // Nothing is configured by default: no report, no site, no address.
        QVERIFY(temporary.settings().supportEmail().isEmpty());
        QVERIFY(temporary.settings().websiteAddress().isEmpty());
        // With empty settings, neither command reaches an opener.
        commands.reportProblem();
        commands.openWebsite();
        QVERIFY(mailed.isEmpty() && opened.isEmpty());
        QVERIFY(commands.supportAddress().isEmpty());

        // The setting is written after AppCommands was built, so reportProblem reads the address
        // at call time.
        temporary.settings().setValue(Settings::supportEmailKey, u"help@folian.example"_qs);
        commands.reportProblem();
        QCOMPARE(mailed.size(), 1);
        QCOMPARE(mailed[0].scheme(), u"mailto"_qs);
        QCOMPARE(mailed[0].path(), u"help@folian.example"_qs);
        // The body ends with the running system's name, as the body layout above puts the system
        // text last.
        QVERIFY(QUrlQuery(mailed[0])
                    .queryItemValue(u"body"_qs, QUrl::FullyDecoded)
                    .endsWith(AppCommands::systemName()));
        QCOMPARE(failed.count(), 0);
        // Reporting goes only through the mail opener, never through the URL opener.
        QVERIFY(opened.isEmpty());

        // A site address that is not a web address opens nothing.
        temporary.settings().setValue(Settings::websiteAddressKey, u"file:///etc/passwd"_qs);
        commands.openWebsite();
        QVERIFY(opened.isEmpty());
        // A refused site address also leaves the domain empty.
        QVERIFY(commands.websiteDomain().isEmpty());
        temporary.settings().setValue(Settings::websiteAddressKey, u"https://folian.example/"_qs);
        commands.openWebsite();
        QCOMPARE(opened.last(), QUrl(u"https://folian.example/"_qs));
        // The domain is the URL's host, with no scheme and no trailing slash.
        QCOMPARE(commands.websiteDomain(), u"folian.example"_qs);
    }

    void mailProgramThatCannotStartIsReported_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("started");
        // xdg-email ends with 3 when no mail program is set up, 4 when the
        // program failed.
        QTest::newRow("no mail program") << u"exit 3"_qs << false;
        QTest::newRow("program failed") << u"exit 4"_qs << false;
        // The shell kills itself by signal, so it never ends with a normal exit status.
        QTest::newRow("killed") << u"kill -9 $$"_qs << false;
        QTest::newRow("mail program opened") << u"exit 0"_qs << true;
        // A null script writes no file, so the launcher's program path does not exist.
        QTest::newRow("no launcher at all") << QString() << false;
    }
    void mailProgramThatCannotStartIsReported()
    {
        QFETCH(QString, script);
        QFETCH(bool, started);
        QTemporaryDir dir;
        const QString program = dir.filePath(u"xdg-email"_qs);
        const QString received = dir.filePath(u"received"_qs);
        if (!script.isNull()) {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The script stores "$#:$1", that is the argument count and the first argument, then
            // runs the row's command.
            file.write(
                u"#!/bin/sh\nprintf '%s' \"$#:$1\" > '%1'\n%2\n"_qs.arg(received, script).toUtf8());
            file.close();
            // Only the owner may read, write and run the script.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner));
        }
        // The system text holds shell characters; the check below shows the URL reaches the
        // program as one argument.
        const QUrl mailto = ProblemReport::mailtoURL(u"help@folian.example"_qs, u"1.0"_qs, u"2"_qs,
                                                     u"Linux; rm -rf ~"_qs);
        // Empty until the callback runs, which keeps "not yet called" apart from false.
        std::optional<bool> result;
        MailtoLauncher::open(
            mailto, [&result](bool ok) { result = ok; }, program);
        // The callback may arrive later from the event loop, so the check polls for up to 20
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QCOMPARE(*result, started);
        if (!script.isNull()) {
            // The address arrives as the launcher's one argument, untouched.
            QFile file(received);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Exactly one argument, equal to the fully encoded URL; e.g. "1:mailto:…".
            QCOMPARE(QString::fromUtf8(file.readAll()),
                     u"1:"_qs + mailto.toString(QUrl::FullyEncoded));
        }
    }
};

QTEST_GUILESS_MAIN(ProblemReportTest)
#include "tst_problemreport.moc"
