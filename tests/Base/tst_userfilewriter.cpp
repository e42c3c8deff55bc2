#include "Base/AppLanguage.h"
#include "Base/UserFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// A user's file that the writer refuses is named, with why, in the
// interface language.
class UserFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppLanguage::setCurrent(AppLanguage::Polish); }

    void aRefusalIsToldInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo" << false
                              << "„note.md” nie jest zwykłym plikiem (może to być folder, potok, "
                                 "urządzenie lub gniazdo), więc nie zostanie zastąpiony";
        QTest::newRow("folder, English")
            << "folder" << true
            << "“note.md” is not a regular file (it may be a folder, a pipe, a device or a "
               "socket), so it is not replaced";
        QTest::newRow("read-only") << "read-only" << false << "„note.md” jest tylko do odczytu";
        QTest::newRow("read-only, English") << "read-only" << true << "“note.md” is read-only";
    }
    void aRefusalIsToldInTheInterfaceLanguage()
    {
        QFETCH(QString, kind);
        QFETCH(bool, english);
        QFETCH(QString, reason);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.md"));
        const QByteArray native = QFile::encodeName(path);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == "folder") {
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
            file.close();
            QCOMPARE(::chmod(native.constData(), 0444), 0);
        }
        QString said;
        QVERIFY(!UserFileWriter::write(path, "new", &said));
        QCOMPARE(said, reason);
    }
};

QTEST_GUILESS_MAIN(UserFileWriterTest)
#include "tst_userfilewriter.moc"
