#include "Library/LocalMarkdownFile.h"
#include "Support/SocketFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// A Markdown file's text is written where the path leads, into a regular
// file only: nothing else that stands there is replaced.
class LocalMarkdownFileTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyARegularFileTakesTheText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to a FIFO") << "link to fifo" << false;
        QTest::newRow("socket") << "socket" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("nothing yet") << "nothing" << true;
        QTest::newRow("a file") << "file" << true;
        QTest::newRow("link to a file") << "link to file" << true;
    }
    void onlyARegularFileTakesTheText()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.md"));
        const QString target = dir.filePath(QStringLiteral("target"));
        const QByteArray native = QFile::encodeName(kind.startsWith("link") ? target : path);
        if (kind.endsWith("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == "socket") {
            QVERIFY(SocketFile::make(path));
        } else if (kind == "folder") {
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
        } else if (kind.endsWith("file")) {
            QFile file(QFile::decodeName(native));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        if (kind.startsWith("link"))
            QVERIFY(QFile::link(target, path));
        const QString writtenTo = kind.startsWith("link") ? target : path;
        struct stat before
        { };
        ::stat(QFile::encodeName(writtenTo).constData(), &before);

        QString error;
        QCOMPARE(LocalMarkdownFile::writeText(path, QStringLiteral("# Plan\n"), &error), written);
        struct stat after
        { };
        QCOMPARE(::stat(QFile::encodeName(writtenTo).constData(), &after), 0);
        if (written) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(S_ISREG(after.st_mode));
            QCOMPARE(contents(writtenTo), QByteArray("# Plan\n"));
            QCOMPARE(QFileInfo(path).isSymLink(), kind.startsWith("link"));
        } else {
            QVERIFY(error.contains(QFileInfo(writtenTo).fileName()));
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mode, before.st_mode);
        }
    }
};

QTEST_GUILESS_MAIN(LocalMarkdownFileTest)
#include "tst_localmarkdownfile.moc"
