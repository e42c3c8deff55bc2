/*
 * Tests the messages UserFileWriter::write gives when it refuses to write. It returns false and
 * puts the reason into its out-string, in the language AppLanguage currently holds. One group of
 * cases covers files it will not replace: a FIFO, a folder and a read-only file. The other covers
 * failures reported by the system: a missing folder, a path that runs through a file, a full disk
 * and a read-only disk, where the system's own error text is expected on standard output and not
 * in the message.
 */
#include "Base/AppLanguage.h"
#include "Base/UserFileWriter.h"
#include "Support/StdoutCapture.h"
#include "Support/TinyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// A user's file that the writer refuses is named, with why, in the
// interface language.
class UserFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls cleanup after each test function, including each data row, so every row starts
    // again from Polish.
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
        // The read-only row writes a file and then removes all write permission from it with mode
        // 0444.
        QTest::newRow("read-only") << "read-only" << false << "„note.md” jest tylko do odczytu";
        QTest::newRow("read-only, English") << "read-only" << true << "“note.md” is read-only";
    }
    void aRefusalIsToldInTheInterfaceLanguage()
    {
        QFETCH(QString, kind);
        QFETCH(bool, english);
        QFETCH(QString, reason);
        // The language is set before anything is written, because the reason is built in the
        // language that is current at write time.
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
        // A false return is the refusal; said holds the reason shown to the user.
        QVERIFY(!UserFileWriter::write(path, "new", &said));
        QCOMPARE(said, reason);
    }

    // A write the system refuses names the file, or the folder that is the
    // cause, in the interface language; the system's words go to the log.
    void aSystemRefusalIsNamedByItsCause_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("reason"); // %1 the file's folder
        QTest::addColumn<QString>("logged");
        // In the "no folder" row the folder "gone" is never created, so the file's parent is
        // missing.
        QTest::newRow("no folder") << "no folder" << false << "folder „%1” nie istnieje"
                                   << "No such file or directory";
        QTest::newRow("no folder, English")
            << "no folder" << true << "the folder “%1” does not exist"
            << "No such file or directory";
        // Here "gone" is created as an empty regular file, so the path "gone/note.md" runs through
        // a file.
        QTest::newRow("a path through a file")
            << "through a file" << false << "część ścieżki do „note.md” nie jest folderem"
            << "Not a directory";
        QTest::newRow("a full disk") << "full" << false << "na dysku zabrakło miejsca na „note.md”"
                                     << "No space left on device";
        QTest::newRow("a full disk, English")
            << "full" << true << "the disk has no room left for “note.md”"
            << "No space left on device";
        QTest::newRow("a read-only disk")
            << "read-only" << false << "dysk z folderem „%1” jest tylko do odczytu"
            << "Read-only file system";
    }
    void aSystemRefusalIsNamedByItsCause()
    {
        QFETCH(QString, situation);
        QFETCH(bool, english);
        QFETCH(QString, reason);
        QFETCH(QString, logged);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        QTemporaryDir dir;
        std::unique_ptr<TinyFileSystem> disk;
        QString folder = dir.filePath(QStringLiteral("gone"));
        if (situation == "through a file") {
            QFile file(folder);
            // Opening with WriteOnly creates the empty file; the QFile closes when the block ends.
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (situation != "no folder") {
            // The full-disk and read-only-disk rows need a mounted TinyFileSystem. Without the
            // right to mount one, the row is skipped rather than failed.
            disk = std::make_unique<TinyFileSystem>();
            if (!disk->isMounted())
                QSKIP("needs the right to mount a small file system");
            folder = disk->path();
            if (situation == "full")
                disk->fill();
            else
                QVERIFY(disk->makeReadOnly());
        }
        const QString path = folder + QStringLiteral("/note.md");
        StdoutCapture output;
        QString said;
        // The content is 32 × 1024 = 32768 bytes of 'x', so the full-disk case has a real amount
        // of data to place.
        QVERIFY(!UserFileWriter::write(path, QByteArray(32 * 1024, 'x'), &said));
        // arg() puts the folder path into %1; the rows without %1 compare their text unchanged.
        QCOMPARE(said, reason.arg(folder));
        // The log must name the full path and the system's error text; on failure QVERIFY2 prints
        // the whole captured output.
        QVERIFY2(output.text().contains(path) && output.text().contains(logged),
                 qPrintable(output.text()));
    }
};

// QTEST_GUILESS_MAIN is enough here because no widget is created.
QTEST_GUILESS_MAIN(UserFileWriterTest)
#include "tst_userfilewriter.moc"
