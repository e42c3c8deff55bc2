#include "Platform/AtomicFileWriter.h"
#include "Platform/SaveTemporaries.h"
#include "Support/SocketFile.h"
#include "Support/TinyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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

struct stat statOf(const QString &path)
{
    struct stat st
    { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

mode_t modeOf(const QString &path)
{
    return statOf(path).st_mode;
}

// Every entry of the folder, hidden ones, links and folders included,
// sorted.
QStringList entriesOf(const QString &folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

// Runs the write in a child process as another user (root can become
// one), the way that user's own save would; true when it succeeded.
bool writeAsUser(uid_t user, const QString &path, const QByteArray &bytes)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
        ::_exit(dropped && AtomicFileWriter::write(path, bytes) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
        WEXITSTATUS(status) == 0;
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

    // A file with another hard link is written in place; the same failures
    // leave it, and its other name, as they were.
    void aFailedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("linked");
        QTest::newRow("the process may not grow files (any user)") << "size limit" << false;
        QTest::newRow("the disk is full (root)") << "full disk" << false;
        QTest::newRow("the file system is read-only (root)") << "read-only file system" << false;
        QTest::newRow("the file has no write permission (root too)") << "read-only file" << false;
        QTest::newRow("the folder is gone") << "missing folder" << false;
        QTest::newRow("in place: the process may not grow files") << "size limit" << true;
        QTest::newRow("in place: the disk is full (root)") << "full disk" << true;
        QTest::newRow("in place: the file system is read-only (root)")
            << "read-only file system" << true;
        QTest::newRow("in place: the file has no write permission") << "read-only file" << true;
    }

    void aFailedWriteKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(bool, linked);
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
        const QString link = folder + QStringLiteral("/other-name.md");
        const QByteArray old = "old text that must survive\n";
        put(path, old);
        if (linked)
            QVERIFY(::link(QFile::encodeName(path).constData(),
                           QFile::encodeName(link).constData()) == 0);

        // Small enough for one buffer, the case where a buffered save
        // reported success over an empty file. In place, more than the
        // page the old text has on the tiny disk, so it needs new room.
        const QByteArray replacement(linked ? 10000 : 3000, 'n');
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
        if (linked) {
            QCOMPARE(contents(link), old);
            QCOMPARE(statOf(path).st_nlink, nlink_t(2));
            QCOMPARE(entriesOf(folder), (QStringList{"note.md", "other-name.md"}));
        } else {
            QCOMPARE(entriesOf(folder), QStringList{"note.md"});
        }
    }

    void aFileWithOtherLinksIsWrittenInPlace_data()
    {
        QTest::addColumn<QByteArray>("replacement");
        QTest::newRow("longer") << QByteArray("a longer text than the old one\n");
        QTest::newRow("shorter: the old tail goes") << QByteArray("short\n");
        QTest::newRow("empty") << QByteArray();
    }

    void aFileWithOtherLinksIsWrittenInPlace()
    {
        QFETCH(QByteArray, replacement);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.md"));
        const QString link = dir.filePath(QStringLiteral("linked.md"));
        put(path, "the old text, of middling length\n");
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) ==
                0);
        const struct stat before = statOf(path);

        QString error;
        QVERIFY2(AtomicFileWriter::write(path, replacement, &error), qPrintable(error));
        QCOMPARE(contents(path), replacement);
        QCOMPARE(contents(link), replacement);
        const struct stat after = statOf(path);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t(2));
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(entriesOf(dir.path()), (QStringList{"linked.md", "note.md"}));
    }

    // Another user's file that this user may write, in a folder everyone
    // may write in: saved, it stays that user's file, where a new file
    // renamed over it would become ours, or (in a sticky folder such as
    // /tmp) be refused.
    void anotherUsersFileKeepsItsOwner_data()
    {
        QTest::addColumn<mode_t>("folderMode");
        QTest::newRow("shared folder") << mode_t(0777);
        QTest::newRow("sticky shared folder of a third user") << mode_t(01777);
    }

    void anotherUsersFileKeepsItsOwner()
    {
        QFETCH(mode_t, folderMode);
        if (::geteuid() != 0)
            QSKIP("acting as other users needs root");
        constexpr uid_t writer = 64201;
        constexpr uid_t owner = 64202;
        constexpr uid_t folderOwner = 64203;
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ExeOther |
                                          QFileDevice::ExeGroup));
        const QString folder = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), folderOwner, folderOwner), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);
        const QString path = folder + QStringLiteral("/their-note.md");
        put(path, "their old text\n");
        QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        const struct stat before = statOf(path);

        QVERIFY(writeAsUser(writer, path, "written by another user\n"));
        QCOMPARE(contents(path), QByteArray("written by another user\n"));
        const struct stat after = statOf(path);
        QCOMPARE(after.st_uid, owner);
        QCOMPARE(after.st_gid, gid_t(owner));
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode & 07777, mode_t(0666));
        QCOMPARE(entriesOf(folder), QStringList{"their-note.md"});
    }

    // A save cut short (the program killed) leaves its new file beside the
    // old one; the next save of that file removes it, and nothing that is
    // not certainly such a leftover of this file: the program's mark, this
    // file's name, a regular file of the user's.
    void leftoversOfEarlierSavesOfTheFileAreRemoved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.md"));
        put(path, "old");
        const QStringList leftovers = {
            SaveTemporaries::nameFor(QStringLiteral("note.md"), 0),
            SaveTemporaries::nameFor(QStringLiteral("note.md"), 0xffffffffu),
            QStringLiteral(".note.md.qel-folian-save-k3x9q0a")};
        for (const QString &name : leftovers)
            put(dir.filePath(name), "a copy of the note");
        const QStringList others = {
            QStringLiteral(".note.md.swp"), // another editor's swap file
            QStringLiteral(".note.md.archive"), // the user's own, without the mark
            QStringLiteral(".note.md.backup1"), //
            QStringLiteral(".note.md.k3x9q0a"), //
            QStringLiteral(".note.md.qel-folian-save-K3X9Q0A"), // not as the writer names them
            QStringLiteral(".note.md.qel-folian-save-k3x9q0ab"), //
            QStringLiteral("note.md.qel-folian-save-k3x9q0a"), //
            QStringLiteral(".other.md.qel-folian-save-k3x9q0a"), // another file's
        };
        for (const QString &name : others)
            put(dir.filePath(name), "not ours");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".note.md.qel-folian-save-f01d3r0")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral(".other.md.qel-folian-save-k3x9q0a")),
                            dir.filePath(QStringLiteral(".note.md.qel-folian-save-1inkk0a"))));
        QStringList kept = others;
        kept << QStringLiteral(".note.md.qel-folian-save-f01d3r0")
             << QStringLiteral(".note.md.qel-folian-save-1inkk0a") << QStringLiteral("note.md");
        if (::geteuid() == 0) {
            const QString theirs = dir.filePath(QStringLiteral(".note.md.qel-folian-save-the1rs0"));
            put(theirs, "another user's");
            QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 64204, 64204), 0);
            kept << QStringLiteral(".note.md.qel-folian-save-the1rs0");
        }
        kept.sort();

        QVERIFY(AtomicFileWriter::write(path, "new"));
        QCOMPARE(contents(path), QByteArray("new"));
        QCOMPARE(entriesOf(dir.path()), kept);
        for (const QString &name : others)
            QCOMPARE(contents(dir.filePath(name)), QByteArray("not ours"));

        // In place (a second link) as well.
        put(dir.filePath(leftovers.first()), "a copy of the note");
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("zz-link.md"))).constData()) ==
                0);
        QVERIFY(AtomicFileWriter::write(path, "newer"));
        QCOMPARE(contents(path), QByteArray("newer"));
        QVERIFY(!QFile::exists(dir.filePath(leftovers.first())));
    }

    // A save killed while it writes (here by the file size limit's signal)
    // leaves its temporary behind; the next save removes it, and the user's
    // hidden files beside the note stay as they were.
    void theNextSaveRemovesWhatACrashedSaveLeft()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("left.md"));
        put(path, "old");
        const QStringList users = {QStringLiteral(".left.md.archive"),
                                   QStringLiteral(".left.md.backup1")};
        for (const QString &name : users)
            put(dir.filePath(name), "the user's");

        const pid_t child = ::fork();
        if (child == 0) {
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            rlimit small{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &small);
            std::signal(SIGXFSZ, SIG_DFL);
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGXFSZ);
            ::sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
            AtomicFileWriter::write(path, QByteArray(64 * 1024, 'n'));
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        const QStringList left = entriesOf(dir.path());
        QCOMPARE(left.size(), 4);
        QCOMPARE(contents(path), QByteArray("old"));

        QVERIFY(AtomicFileWriter::write(path, "new"));
        QCOMPARE(contents(path), QByteArray("new"));
        QCOMPARE(entriesOf(dir.path()), (QStringList{users.at(0), users.at(1), "left.md"}));
        for (const QString &name : users)
            QCOMPARE(contents(dir.filePath(name)), QByteArray("the user's"));
    }

    // Names too long to carry the marks whole are told apart by a hash of
    // the whole name: a leftover of one long name is not another's.
    void leftoversOfLongNamesAreTheirFilesOwn()
    {
        QTemporaryDir dir;
        const QString stem = QString(230, u'n');
        const QString name = stem + QStringLiteral("-one.md");
        const QString sibling = stem + QStringLiteral("-two.md");
        const QString ours = SaveTemporaries::nameFor(name, 42);
        const QString theirs = SaveTemporaries::nameFor(sibling, 42);
        QVERIFY(ours != theirs);
        QVERIFY(QFile::encodeName(ours).size() <= 255);
        put(dir.filePath(ours), "a copy");
        put(dir.filePath(theirs), "a copy of the other");
        QVERIFY(AtomicFileWriter::write(dir.filePath(name), "text"));
        QCOMPARE(entriesOf(dir.path()), (QStringList{theirs, name}));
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

    // Only a regular file is ever replaced: a folder, FIFO, device or
    // socket at the path is refused and left as it is (a FIFO without
    // waiting for a reader), and nothing is left beside it.
    void onlyARegularFileIsReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("socket") << "socket";
    }
    void onlyARegularFileIsReplaced()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.md"));
        const QByteArray native = QFile::encodeName(path);
        if (kind == "folder") {
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == "device") {
            // The null device's numbers.
            if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("making a device node needs root");
        } else {
            QVERIFY(SocketFile::make(path));
        }
        const struct stat before = statOf(path);

        QString error;
        AtomicFileWriter::Failure failure = AtomicFileWriter::Failure::none;
        QVERIFY(!AtomicFileWriter::write(path, "note", &error, &failure));
        QCOMPARE(failure, AtomicFileWriter::Failure::notRegularFile);
        QVERIFY(!error.isEmpty());
        const struct stat after = statOf(path);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(entriesOf(dir.path()), QStringList{"note.md"});

        // A new file where there was none is no refusal.
        QVERIFY(AtomicFileWriter::write(dir.filePath(QStringLiteral("new.md")), "new", &error,
                                        &failure));
        QCOMPARE(failure, AtomicFileWriter::Failure::none);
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
