#include "Platform/AtomicFileWriter.h"
#include "Support/TinyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

// Lowers the largest file the process may write, for as long as it lives:
// writes beyond it fail (EFBIG), as on a disk that is full, for any user.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// Writing a user's file whole or not at all: every way a write can fail
// leaves the old file as it was, says why, and leaves no stray file behind.
class AtomicFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void writesAndKeepsThePermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.md"));
        QVERIFY(AtomicFileWriter::write(path, "first"));
        QCOMPARE(contents(path), QByteArray("first"));

        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QString error;
        QVERIFY(AtomicFileWriter::write(path, "second", &error));
        QCOMPARE(error, QString());
        QCOMPARE(contents(path), QByteArray("second"));
        QCOMPARE(modeOf(path) & 07777, mode_t(0640));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void aFailedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("the process may not grow files (any user)") << "size limit";
        QTest::newRow("the disk is full (root)") << "full disk";
        QTest::newRow("the file system is read-only (root)") << "read-only file system";
        QTest::newRow("the file has no write permission (root too)") << "read-only file";
        QTest::newRow("the folder is gone") << "missing folder";
    }

    void aFailedWriteKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        std::unique_ptr<TinyFileSystem> disk;
        QString folder = dir.path();
        const bool onTinyDisk = failure == QLatin1String("full disk") ||
            failure == QLatin1String("read-only file system");
        if (onTinyDisk) {
            disk = std::make_unique<TinyFileSystem>();
            if (!disk->isMounted())
                QSKIP("mounting a small file system needs root");
            folder = disk->path();
        }
        const QString path = folder + QStringLiteral("/note.md");
        const QByteArray old = "old text that must survive\n";
        put(path, old);

        // Small enough for one buffer, the case where a buffered save
        // reported success over an empty file.
        const QByteArray replacement(3000, 'n');
        std::unique_ptr<FileSizeLimit> limit;
        QString target = path;
        if (failure == QLatin1String("size limit"))
            limit = std::make_unique<FileSizeLimit>(100);
        else if (failure == QLatin1String("full disk"))
            disk->fill();
        else if (failure == QLatin1String("read-only file system"))
            QVERIFY(disk->makeReadOnly());
        else if (failure == QLatin1String("read-only file"))
            QVERIFY(QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        else
            target = folder + QStringLiteral("/gone/note.md");

        QString error;
        const bool written = AtomicFileWriter::write(target, replacement, &error);
        limit.reset();
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(path), old);
        if (failure == QLatin1String("read-only file"))
            QCOMPARE(modeOf(path) & 07777, mode_t(0444));
        if (failure == QLatin1String("full disk"))
            disk->free();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"note.md"});
    }

    void aFileWithALongNameIsWritten()
    {
        QTemporaryDir dir;
        // 250 bytes: a legal name, too long to carry a suffix.
        const QString path = dir.filePath(QString(246, u'n') + QStringLiteral(".md"));
        put(path, "old");
        QString error;
        QVERIFY2(AtomicFileWriter::write(path, "new", &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void aLinkInThePlaceOfTheFileIsReplacedNotFollowed()
    {
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
        put(elsewhere, "not ours");
        const QString path = dir.filePath(QStringLiteral("note.md"));
        QVERIFY(QFile::link(elsewhere, path));
        QVERIFY(AtomicFileWriter::write(path, "ours"));
        QCOMPARE(contents(elsewhere), QByteArray("not ours"));
        QVERIFY(S_ISREG(modeOf(path)));
        QCOMPARE(contents(path), QByteArray("ours"));
    }
};

QTEST_GUILESS_MAIN(AtomicFileWriterTest)
#include "tst_atomicfilewriter.moc"
