#include "Base/AppLanguage.h"
#include "Store/Model/Schema/StoreLock.h"
#include "Support/SocketFile.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

const char *stateName(StoreLock::State state)
{
    switch (state) {
    case StoreLock::State::held:
        return "held";
    case StoreLock::State::heldElsewhere:
        return "elsewhere";
    case StoreLock::State::unavailable:
        break;
    }
    return "unavailable";
}

} // namespace

// Run as "--hold <store> [nobody]", this program takes the store's lock (as
// the user nobody when told), prints what it found, and keeps the lock
// until its standard input closes.
static int hold(int argc, char *argv[])
{
    if (argc >= 4 && std::strcmp(argv[3], "nobody") == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
        return 2;
    StoreLock lock(QString::fromLocal8Bit(argv[2]));
    std::printf("%s\n", stateName(lock.tryLock()));
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) { }
    return 0;
}

// One program at a time holds a store, by the kernel's lock on the file
// beside it: whatever a file left behind holds, it never keeps a launch
// out, and a holder that ends gives the store back however it ends.
class StoreLockTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<QProcess>> m_holders;

    QString store() const { return m_dir->filePath(QStringLiteral("data/qelFolian.sqlite")); }

    // Another process that takes the lock and keeps it; what it found.
    QByteArray holdElsewhere(const QString &storePath, bool asNobody = false)
    {
        m_holders.push_back(std::make_unique<QProcess>());
        QProcess &holder = *m_holders.back();
        QStringList arguments{QStringLiteral("--hold"), storePath};
        if (asNobody)
            arguments << QStringLiteral("nobody");
        holder.start(QCoreApplication::applicationFilePath(), arguments);
        if (!holder.waitForReadyRead(20000))
            return "no answer";
        return holder.readLine().trimmed();
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("data")));
    }
    void cleanup()
    {
        for (const auto &holder : m_holders) {
            holder->kill();
            holder->waitForFinished(5000);
        }
        m_holders.clear();
        AppLanguage::setCurrent(AppLanguage::Polish);
    }

    // A file left behind, by a power cut or by anything else, is locked as
    // it is; while it is held, no second holder gets it, in this process
    // or another, and once it is given back the next one does.
    void aFileLeftBehindNeverKeepsTheStore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mode");
        QTest::newRow("empty") << QByteArray() << 0600;
        QTest::newRow("cut short") << QByteArray("41") << 0600;
        QTest::newRow("garbage") << QByteArray("\x89\x00\xff\nnot a lock\n", 15) << 0600;
        QTest::newRow("unreadable, the user's own") << QByteArray("12\n") << 0000;
        QTest::newRow("read-only") << QByteArray() << 0400;
    }
    void aFileLeftBehindNeverKeepsTheStore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, mode);
        const QString lockPath = StoreLock::lockPath(store());
        put(lockPath, bytes);
        QCOMPARE(::chmod(QFile::encodeName(lockPath).constData(), mode_t(mode)), 0);

        {
            StoreLock first(store());
            QCOMPARE(first.tryLock(), StoreLock::State::held);
            QVERIFY(first.isHeld());
            QCOMPARE(first.tryLock(), StoreLock::State::held);
            StoreLock second(store());
            QCOMPARE(second.tryLock(), StoreLock::State::heldElsewhere);
            QVERIFY(!second.isHeld());
            QCOMPARE(holdElsewhere(store()), QByteArray("elsewhere"));
        }
        // Given back, never removed: the next launch locks the same file.
        QVERIFY(QFile::exists(lockPath));
        QCOMPARE(holdElsewhere(store()), QByteArray("held"));
        StoreLock later(store());
        QCOMPARE(later.tryLock(), StoreLock::State::heldElsewhere);
    }

    // The mode bits do not stop root: the same files, as another user in a
    // data folder of theirs that takes no new file.
    void aFileLeftBehindNeverKeepsAnotherUsersStore_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("unreadable") << 0000;
        QTest::newRow("read-only") << 0400;
    }
    void aFileLeftBehindNeverKeepsAnotherUsersStore()
    {
        QFETCH(int, mode);
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        const QByteArray root = QFile::encodeName(m_dir->path());
        const QByteArray folder = QFile::encodeName(m_dir->filePath(QStringLiteral("data")));
        const QByteArray lockPath = QFile::encodeName(StoreLock::lockPath(store()));
        put(QFile::decodeName(lockPath), QByteArray());
        QCOMPARE(::chmod(root.constData(), 0755), 0);
        QCOMPARE(::chown(folder.constData(), nobody, nobody), 0);
        QCOMPARE(::chown(lockPath.constData(), nobody, nobody), 0);
        QCOMPARE(::chmod(lockPath.constData(), mode_t(mode)), 0);
        QCOMPARE(::chmod(folder.constData(), 0500), 0);
        QCOMPARE(holdElsewhere(store(), true), QByteArray("held"));
        StoreLock here(store());
        QCOMPARE(here.tryLock(), StoreLock::State::heldElsewhere);
    }

    // A holder that ends, killed or not, gives the store back at once.
    void aHolderThatEndsGivesTheStoreBack()
    {
        QCOMPARE(holdElsewhere(store()), QByteArray("held"));
        StoreLock here(store());
        QCOMPARE(here.tryLock(), StoreLock::State::heldElsewhere);
        m_holders.back()->kill();
        QVERIFY(m_holders.back()->waitForFinished(5000));
        QCOMPARE(here.tryLock(), StoreLock::State::held);
    }

    // Where no lock file can be, the lock says which path and why, in the
    // interface language, at once (a FIFO is not waited on).
    void anUnusablePathIsToldWithItsReason_data()
    {
        QTest::addColumn<QString>("inItsPlace");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder" << false << "w jego miejscu jest folder";
        QTest::newRow("folder, English") << "folder" << true << "a folder is in its place";
        QTest::newRow("FIFO") << "fifo" << false
                              << "w jego miejscu jest coś innego niż zwykły plik";
        QTest::newRow("socket, English")
            << "socket" << true << "something other than a regular file is in its place";
        QTest::newRow("no data folder") << "no folder" << true << "its folder does not exist";
        QTest::newRow("link to nothing")
            << "dangling link" << false << "to dowiązanie do nieistniejącej ścieżki „%1”";
        QTest::newRow("link to nothing, English")
            << "dangling link" << true << "it is a link to “%1”, a path that does not exist";
        QTest::newRow("no store path")
            << "no path" << false << "system nie wskazuje folderu na dane programów";
    }
    void anUnusablePathIsToldWithItsReason()
    {
        QFETCH(QString, inItsPlace);
        QFETCH(bool, english);
        QFETCH(QString, reason);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        QString storePath = store();
        const QByteArray lockPath = QFile::encodeName(StoreLock::lockPath(storePath));
        if (inItsPlace == "folder") {
            QCOMPARE(::mkdir(lockPath.constData(), 0700), 0);
        } else if (inItsPlace == "fifo") {
            QCOMPARE(::mkfifo(lockPath.constData(), 0600), 0);
        } else if (inItsPlace == "socket") {
            QVERIFY(SocketFile::make(QFile::decodeName(lockPath)));
        } else if (inItsPlace == "dangling link") {
            const QString target = m_dir->filePath(QStringLiteral("gone/qelFolian.sqlite.lock"));
            QVERIFY(QFile::link(target, QFile::decodeName(lockPath)));
            reason = reason.arg(target);
        } else if (inItsPlace == "no folder") {
            storePath = m_dir->filePath(QStringLiteral("missing/qelFolian.sqlite"));
        } else {
            storePath.clear();
        }
        StoreLock lock(storePath);
        QCOMPARE(lock.path(), storePath.isEmpty() ? QString() : StoreLock::lockPath(storePath));
        QCOMPARE(lock.tryLock(), StoreLock::State::unavailable);
        QVERIFY(!lock.isHeld());
        QCOMPARE(lock.unavailableReason(), reason);
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--hold") == 0)
        return hold(argc, argv);
    QCoreApplication app(argc, argv);
    StoreLockTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storelock.moc"
