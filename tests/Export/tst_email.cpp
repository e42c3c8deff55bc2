// qf-test-labels: gui
#include "Export/EmailComposer.h"
#include "Rendering/MarkdownParserService.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <optional>

class EmailTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QVERIFY(m_dir.isValid());
        m_oldPath = qgetenv("PATH");
    }

    void cleanup() { qputenv("PATH", m_oldPath); }

    // Subject and body travel as arguments of their own: nothing in them can
    // add a field, an attachment or an option.
    void arguments_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("empty") << ""
                               << "" << QStringList{"--utf8"};
        QTest::newRow("Polish") << "Zażółć gęślą jaźń"
                                << "Łódź"
                                << QStringList{"--utf8", "--subject", "Zażółć gęślą jaźń", "--body",
                                               "Łódź"};
        QTest::newRow("URL characters")
            << "& ? # + ="
            << "a=1&b=2?#"
            << QStringList{"--utf8", "--subject", "& ? # + =", "--body", "a=1&b=2?#"};
        QTest::newRow("line breaks end no header")
            << "one\r\ntwo\nthree"
            << "line 1\nline 2"
            << QStringList{"--utf8", "--subject", "one two three", "--body", "line 1\nline 2"};
        QTest::newRow("attachment injection")
            << "a&attach=/etc/passwd"
            << "b&attach=/etc/shadow"
            << QStringList{"--utf8", "--subject", "a&attach=/etc/passwd", "--body",
                           "b&attach=/etc/shadow"};
        QTest::newRow("looks like an option")
            << "--attach"
            << "--cc x@y" << QStringList{"--utf8", "--subject", "--attach", "--body", "--cc x@y"};
        QTest::newRow("no subject") << ""
                                    << "text" << QStringList{"--utf8", "--body", "text"};
    }

    void arguments()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, arguments);
        QCOMPARE(EmailComposer::arguments(subject, body), arguments);
    }

    void htmlBecomesReadableText()
    {
        const QString html = MarkdownParserService::emailDocument(
            QStringLiteral("Title"),
            QStringLiteral("<h1>Heading</h1>\n<p>Some <strong>bold</strong> &amp; more.</p>\n"
                           "<ul><li>one</li><li>two</li></ul>"),
            Theme::light().typography);
        const QString text = EmailComposer::plainText(html);
        QVERIFY2(text.contains(QStringLiteral("Heading")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Some bold & more.")));
        QVERIFY(text.contains(QStringLiteral("two")));
        QVERIFY(!text.contains(u'<'));
        QVERIFY(!text.contains(QStringLiteral("font-family")));
    }

    // A stand-in xdg-email on the PATH records what it was started with.
    void startsTheMailProgramWithArguments()
    {
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString record = m_dir.filePath(QStringLiteral("args"));
        QFile script(QDir(bin).filePath(QStringLiteral("xdg-email")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                                    "'%1.tmp'\nmv '%1.tmp' '%1'\n")
                         .arg(record)
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
        qputenv("PATH", bin.toUtf8() + ':' + m_oldPath);

        std::optional<bool> composed;
        EmailComposer().composeEmail(QStringLiteral("Zakupy & plan?"),
                                     QStringLiteral("<p>Mleko &amp; chleb</p>"),
                                     [&composed](bool ok) { composed = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(composed.has_value(), 30000);
        QVERIFY(*composed);
        QVERIFY(QFile::exists(record));
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        const QList<QByteArray> parts = recorded.readAll().split('\0');
        QStringList arguments;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            arguments << QString::fromUtf8(parts[i]);
        QCOMPARE(arguments,
                 (QStringList{"--utf8", "--subject", "Zakupy & plan?", "--body", "Mleko & chleb"}));
    }

    // Only the launcher's exit status tells whether a mail program took the
    // message: with none set up, xdg-email fails a moment after it started.
    void exitStatusDecides_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("composed");
        QTest::newRow("ends well") << QByteArray("sleep 0.2\nexit 0\n") << true;
        QTest::newRow("no method available")
            << QByteArray("sleep 0.2\necho 'xdg-email: no method available' >&2\nexit 3\n")
            << false;
        QTest::newRow("killed") << QByteArray("kill -9 $$\n") << false;
    }

    void exitStatusDecides()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, composed);
        const QString bin = m_dir.filePath(QStringLiteral("status-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(bin));
        QFile file(QDir(bin).filePath(QStringLiteral("xdg-email")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        qputenv("PATH", bin.toUtf8() + ':' + m_oldPath);

        int answers = 0;
        bool result = !composed;
        EmailComposer().composeEmail(QStringLiteral("S"), QStringLiteral("<p>x</p>"), [&](bool ok) {
            ++answers;
            result = ok;
        });
        // The answer never comes before the launcher has ended.
        QCOMPARE(answers, 0);
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 30000);
        QCOMPARE(result, composed);
    }

    void noMailProgramGivesFalse()
    {
        const QString empty = m_dir.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        qputenv("PATH", empty.toUtf8());
        bool launched = false;
        const EmailComposer composer(
            [&launched](const QString &, const QStringList &, EmailComposer::Done done) {
                launched = true;
                done(true);
            });
        std::optional<bool> composed;
        composer.composeEmail(QStringLiteral("S"), QStringLiteral("<p>x</p>"),
                              [&composed](bool ok) { composed = ok; });
        QCOMPARE(composed, std::optional<bool>(false));
        QVERIFY(!launched);
        // Found but not startable.
        qputenv("PATH", m_oldPath);
        const QString bin = m_dir.filePath(QStringLiteral("bin2"));
        QVERIFY(QDir().mkpath(bin));
        QFile script(QDir(bin).filePath(QStringLiteral("xdg-email")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/no/such/interpreter\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        qputenv("PATH", bin.toUtf8());
        composed.reset();
        EmailComposer().composeEmail(QStringLiteral("S"), QStringLiteral("<p>x</p>"),
                                     [&composed](bool ok) { composed = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(composed.has_value(), 30000);
        QVERIFY(!*composed);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

QTEST_MAIN(EmailTest)

#include "tst_email.moc"
