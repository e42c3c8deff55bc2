#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Model/Schema/StoreLoadError.h"
#include "Store/Sqlite/BackgroundCheckpoint.h"
#include "Store/Sqlite/CheckpointRecord.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/StoreFileState.h"
#include "Support/BackgroundCheckpointProbe.h"
#include "Support/StdoutCapture.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"
#include "Support/TinyFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>

// The store's write-ahead log is applied only to the file it was written
// for: a crash followed by a backup put back, a backup copied over the store
// while the program runs, and a process killed in the middle of a save or a
// copy of the log, each against the real store in a child process where a
// kill is needed.

namespace {

const QString storeName = QStringLiteral("qelFolian.sqlite");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` into the file at `path` itself (the same inode), as a
// copy over it does.
bool overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(bytes) == bytes.size() && file.flush();
}

bool setModified(const QString &path, const timespec &when)
{
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

timespec modifiedOf(const QString &path)
{
    struct stat file = {};
    ::stat(QFile::encodeName(path).constData(), &file);
    return file.st_mtim;
}

QStringList titles(SqliteConnection &db)
{
    QStringList found;
    SqliteStatement statement =
        db.prepare(QStringLiteral("SELECT title FROM NoteEntity ORDER BY title"));
    while (statement.step())
        found.append(statement.columnText(0));
    return found;
}

QString integrity(SqliteConnection &db)
{
    SqliteStatement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    return check.step() ? check.columnText(0) : QString();
}

void addNotes(const QString &path, const QStringList &names)
{
    PersistenceController store(path);
    for (const QString &name : names)
        TemporaryStore::newNote(name).insert(store.viewContext());
}

QStringList numbered(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("N %1").arg(i, 3, 10, QLatin1Char('0')));
    return names;
}

// How a store file differs from the one a record names.
enum FileChange { same, otherTime, otherSize, otherFile, noFile };

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// What a child process acknowledged before it ended.
struct ChildRun
{
    int stored = 0;
    bool killed = false;
    QByteArray output;
};

// Runs this test program as a child (see main()) and, once it says
// "ready", kills it as a crash would. `killAt` makes the child kill itself
// at a chosen write instead.
ChildRun runChild(const QStringList &arguments, const QByteArray &killAt = QByteArray())
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!killAt.isEmpty())
        environment.insert(QStringLiteral("QF_TEST_KILL_AT"), QString::fromLatin1(killAt));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child")} + arguments);
    ChildRun run;
    if (!child.waitForStarted())
        return run;
    // A guard against a child that hangs, not a measure of speed.
    QDeadlineTimer deadline(120000);
    while (child.state() == QProcess::Running && !deadline.hasExpired()) {
        child.waitForReadyRead(200);
        run.output += child.readAllStandardOutput();
        if (run.output.contains("\nready\n") || run.output.startsWith("ready\n")) {
            ::kill(pid_t(child.processId()), SIGKILL);
            break;
        }
    }
    child.waitForFinished(30000);
    run.output += child.readAllStandardOutput();
    run.killed = child.exitStatus() == QProcess::CrashExit;
    for (const QByteArray &line : run.output.split('\n')) {
        if (line.startsWith("stored "))
            run.stored = line.mid(7).toInt();
    }
    return run;
}

// ---- the child's side ----------------------------------------------------

// A file system under the program's own that kills the process at the
// n-th write (or sync) of the log or the store file: a crash at a chosen
// point of a save or a copy of the log.
namespace Killer {

enum class Kind { other, store, log };

struct Opened
{
    Kind kind = Kind::other;
    const sqlite3_io_methods *original = nullptr;
};

sqlite3_vfs *systemVfs = nullptr;
sqlite3_vfs vfs;
std::mutex mutex;
// The system's methods (one table for the store, another for its log) and
// the copy of each that counts.
std::map<const sqlite3_io_methods *, sqlite3_io_methods> counting;
std::map<sqlite3_file *, Opened> files;
Kind target = Kind::other;
bool atSync = false;
int remaining = 0;

const sqlite3_io_methods *countDown(sqlite3_file *file, bool sync)
{
    const std::lock_guard lock(mutex);
    const Opened &opened = files[file];
    if (opened.kind == target && sync == atSync && --remaining == 0)
        ::raise(SIGKILL);
    return opened.original;
}

int write(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    return countDown(file, false)->xWrite(file, data, amount, offset);
}

int sync(sqlite3_file *file, int flags)
{
    return countDown(file, true)->xSync(file, flags);
}

int close(sqlite3_file *file)
{
    const sqlite3_io_methods *original = nullptr;
    {
        const std::lock_guard lock(mutex);
        original = files[file].original;
        files.erase(file);
    }
    return original->xClose(file);
}

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = systemVfs->xOpen(systemVfs, name, file, flags, outFlags);
    if (!file->pMethods)
        return rc;
    const std::lock_guard lock(mutex);
    const sqlite3_io_methods *original = file->pMethods;
    auto made = counting.find(original);
    if (made == counting.end()) {
        sqlite3_io_methods methods = *original;
        methods.xWrite = &write;
        methods.xSync = &sync;
        methods.xClose = &close;
        made = counting.emplace(original, methods).first;
    }
    file->pMethods = &made->second;
    files[file] = {(flags & SQLITE_OPEN_MAIN_DB)   ? Kind::store
                       : (flags & SQLITE_OPEN_WAL) ? Kind::log
                                                   : Kind::other,
                   original};
    return rc;
}

// "log:25", "store:3" or "store-sync:1".
void install(const QByteArray &spec)
{
    const QList<QByteArray> parts = spec.split(':');
    if (parts.size() != 2)
        return;
    target = parts.at(0).startsWith("store") ? Kind::store : Kind::log;
    atSync = parts.at(0).endsWith("-sync");
    remaining = parts.at(1).toInt();
    systemVfs = sqlite3_vfs_find(nullptr);
    vfs = *systemVfs;
    vfs.zName = "qf-test-killer";
    vfs.xOpen = &open;
    // Under the program's own, which forwards to the default.
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace Killer

void acknowledge(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Stores `count` notes of some pages each in the store at `path`, copying
// the log into the store after every `copyEvery` (0: never), acknowledging
// each; then waits to be killed.
int childWrite(const QString &path, int count, int copyEvery)
{
    PersistenceController store(path);
    SqliteConnection &db = store.viewContext();
    const QString body(6000, QLatin1Char('x'));
    const QStringList names = numbered(count);
    for (int i = 1; i <= count; ++i) {
        TemporaryStore::newNote(names.at(i - 1), body).insert(db);
        acknowledge(QByteArray("stored " + QByteArray::number(i)).constData());
        if (copyEvery > 0 && i % copyEvery == 0)
            db.execute(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    }
    acknowledge("ready");
    for (;;)
        ::pause();
}

// Another program with the store open: it writes, copies its log into the
// store, writes again and stays.
int childHold(const QString &path)
{
    SqliteConnection db(path, SqliteConnection::Access::readWriteExisting);
    TemporaryStore::newNote(QStringLiteral("F1")).insert(db);
    db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    TemporaryStore::newNote(QStringLiteral("F2")).insert(db);
    acknowledge("ready");
    for (;;)
        ::pause();
}

int runAsChild(const QStringList &arguments)
{
    Killer::install(qgetenv("QF_TEST_KILL_AT"));
    if (arguments.value(0) == QLatin1String("write"))
        return childWrite(arguments.value(1), arguments.value(2).toInt(),
                          arguments.value(3).toInt());
    if (arguments.value(0) == QLatin1String("hold"))
        return childHold(arguments.value(1));
    return 2;
}

} // namespace

class StoreLogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // The program is killed, then a backup may be put in the store's place
    // before the next launch. The log is applied only where it belongs;
    // otherwise it is set aside whole, named, and the store opens intact.
    void aLogLeftByAKillIsAppliedOnlyToItsFile_data()
    {
        QTest::addColumn<QString>("restore");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("nothing put back") << "none" << false;
        QTest::newRow("an older backup moved into place") << "move" << true;
        QTest::newRow("an older backup copied over the file") << "copy" << true;
        QTest::newRow("an older backup copied over, its time kept") << "copy-time" << true;
        QTest::newRow("the file's own copy put back with its time") << "own-copy" << false;
        QTest::newRow("the store and its log moved back together") << "pair" << false;
    }

    void aLogLeftByAKillIsAppliedOnlyToItsFile()
    {
        QFETCH(QString, restore);
        QFETCH(bool, setAside);
        QTemporaryDir dir;
        const QString path = dir.filePath(storeName);
        const QString older = dir.filePath(QStringLiteral("older.sqlite"));
        const QString own = dir.filePath(QStringLiteral("own.sqlite"));
        addNotes(path, {QStringLiteral("A")});
        // An hour ago, so that the writes that follow give another time.
        const timespec olderTime{modifiedOf(path).tv_sec - 3600, 0};
        QVERIFY(setModified(path, olderTime));
        QVERIFY(QFile::copy(path, older));
        addNotes(path, {QStringLiteral("B")});
        QVERIFY(QFile::copy(path, own));
        const timespec ownTime = modifiedOf(path);

        const ChildRun run = runChild({QStringLiteral("write"), path, QStringLiteral("5")});
        QVERIFY(run.killed);
        QCOMPARE(run.stored, 5);
        const QString logPath = path + QStringLiteral("-wal");
        const QByteArray log = readAll(logPath);
        QVERIFY(log.size() > 32);

        if (restore == QLatin1String("move")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(older, path));
        } else if (restore == QLatin1String("copy")) {
            QVERIFY(overwrite(path, readAll(older)));
        } else if (restore == QLatin1String("copy-time")) {
            QVERIFY(overwrite(path, readAll(older)));
            QVERIFY(setModified(path, olderTime));
        } else if (restore == QLatin1String("pair")) {
            // Both as they were when the program was killed, from a copy of
            // the folder: new files, which belong together.
            const QString pairStore = dir.filePath(QStringLiteral("pair.sqlite"));
            const QString pairLog = dir.filePath(QStringLiteral("pair.sqlite-wal"));
            QVERIFY(QFile::copy(path, pairStore));
            QVERIFY(QFile::copy(logPath, pairLog));
            QVERIFY(QFile::remove(path) && QFile::remove(logPath));
            QVERIFY(QFile::rename(pairStore, path) && QFile::rename(pairLog, logPath));
        } else if (restore == QLatin1String("own-copy")) {
            QVERIFY(overwrite(path, readAll(own)));
            QVERIFY(setModified(path, ownTime));
        }

        StdoutCapture logLines;
        {
            PersistenceController store(path);
            SqliteConnection &db = store.viewContext();
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            if (setAside) {
                QCOMPARE(titles(db), QStringList{QStringLiteral("A")});
                QVERIFY(store.setAsideLog().startsWith(logPath + QStringLiteral(".set-aside-")));
                QCOMPARE(readAll(store.setAsideLog()), log);
                QVERIFY(logLines.text().contains(store.setAsideLog()));
            } else {
                QCOMPARE(
                    titles(db),
                    sorted(QStringList{QStringLiteral("A"), QStringLiteral("B")} + numbered(5)));
                QCOMPARE(store.setAsideLog(), QString());
            }
        }
        // Told once: the next launch finds nothing more to set aside.
        PersistenceController again(path);
        QCOMPARE(again.setAsideLog(), QString());
        QCOMPARE(integrity(again.viewContext()), QStringLiteral("ok"));
    }

    // A process killed in the middle of a save, of a copy of the log into
    // the store, or as a copy ends keeps every save it acknowledged, and no
    // log is set aside. The kill comes at a chosen write, so each row is the
    // moment it names.
    void aKillKeepsEverySaveAcknowledged_data()
    {
        // A save writes some 50 times into the log; the first copy follows
        // the tenth save.
        QTest::addColumn<QByteArray>("killAt");
        QTest::addColumn<int>("acknowledgedAtLeast");
        QTest::addColumn<bool>("inACopy");
        QTest::newRow("during a save") << QByteArray("log:60") << 1 << false;
        QTest::newRow("during a save after a copy") << QByteArray("log:800") << 11 << false;
        QTest::newRow("during a copy into the store") << QByteArray("store:3") << 10 << true;
        QTest::newRow("as a copy ends") << QByteArray("store-sync:1") << 10 << true;
    }

    void aKillKeepsEverySaveAcknowledged()
    {
        QFETCH(QByteArray, killAt);
        QFETCH(int, acknowledgedAtLeast);
        QFETCH(bool, inACopy);
        QTemporaryDir dir;
        const QString path = dir.filePath(storeName);
        addNotes(path, {QStringLiteral("A")});

        const ChildRun run = runChild(
            {QStringLiteral("write"), path, QStringLiteral("40"), QStringLiteral("10")}, killAt);
        QVERIFY2(run.killed, run.output.constData());
        QVERIFY2(run.stored >= acknowledgedAtLeast && run.stored < 40, run.output.constData());
        const std::optional<CheckpointRecord> record = CheckpointRecord::read(path);
        QVERIFY(record);
        QCOMPARE(record->stage == CheckpointRecord::Stage::copying, inACopy);

        PersistenceController store(path);
        SqliteConnection &db = store.viewContext();
        QCOMPARE(store.setAsideLog(), QString());
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        const QStringList found = titles(db);
        for (const QString &name : numbered(run.stored))
            QVERIFY2(found.contains(name), qPrintable(name));
        QVERIFY(found.contains(QStringLiteral("A")));
    }

    // A backup copied over the store while the program runs (with the time
    // it had, as a copy that keeps times makes it) never takes this store's
    // log: not from the background copier, another connection or the
    // close. The log is set aside as the store closes.
    void aStoreWrittenOverWhileOpenKeepsItsBytes_data()
    {
        QTest::addColumn<QString>("copiedBy");
        QTest::newRow("the background copier") << "copier";
        QTest::newRow("another connection") << "connection";
        QTest::newRow("the store's close") << "close";
    }

    void aStoreWrittenOverWhileOpenKeepsItsBytes()
    {
        QFETCH(QString, copiedBy);
        QTemporaryDir dir;
        const QString path = dir.filePath(storeName);
        const QString backup = dir.filePath(QStringLiteral("backup.sqlite"));
        const QString logPath = path + QStringLiteral("-wal");
        QByteArray backupBytes;
        QByteArray log;
        StdoutCapture logLines;
        {
            PersistenceController live(path);
            SqliteConnection &db = live.viewContext();
            TemporaryStore::newNote(QStringLiteral("A")).insert(db);
            db.execute(QStringLiteral("VACUUM INTO '%1'").arg(backup));
            TemporaryStore::newNote(QStringLiteral("B")).insert(db);
            TemporaryStore::newNote(QStringLiteral("C")).insert(db);
            backupBytes = readAll(backup);
            QVERIFY(!backupBytes.isEmpty());
            QVERIFY(overwrite(path, backupBytes));
            QVERIFY(setModified(path, timespec{1577836800, 0}));
            log = readAll(logPath);
            QVERIFY(log.size() > 32);

            if (copiedBy == QLatin1String("copier")) {
                BackgroundCheckpointProbe::of(live).start();
                QTRY_VERIFY(logLines.text().contains(QStringLiteral("written by another program")));
            } else if (copiedBy == QLatin1String("connection")) {
                SqliteConnection other(path, SqliteConnection::Access::readWriteExisting);
                QVERIFY_THROWS_EXCEPTION(
                    SqliteError, other.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
            }
            QCOMPARE(readAll(path), backupBytes);
        }
        QCOMPARE(readAll(path), backupBytes);
        QVERIFY(!QFileInfo::exists(logPath));
        const QStringList aside =
            QDir(dir.path())
                .entryList({storeName + QStringLiteral("-wal.set-aside-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(dir.filePath(aside.first())), log);
        QVERIFY(logLines.text().contains(QStringLiteral("set aside")));

        PersistenceController reopened(path);
        QCOMPARE(integrity(reopened.viewContext()), QStringLiteral("ok"));
        QCOMPARE(titles(reopened.viewContext()), QStringList{QStringLiteral("A")});
    }

    // Another program that has the store open may have copied the log
    // itself: its log is left to it, and every row it wrote is read.
    void aLogAnotherProgramHasOpenIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(storeName);
        addNotes(path, {QStringLiteral("A")});
        // The program is killed, leaving its log; the other program takes
        // that log up, copies it into the store and writes on.
        QVERIFY(runChild({QStringLiteral("write"), path, QStringLiteral("2")}).killed);
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--child"), QStringLiteral("hold"), path});
        QVERIFY(holder.waitForStarted());
        QByteArray ready;
        QDeadlineTimer deadline(60000);
        while (!ready.contains("ready") && holder.state() == QProcess::Running &&
               !deadline.hasExpired()) {
            holder.waitForReadyRead(200);
            ready += holder.readAllStandardOutput();
        }
        QVERIFY(ready.contains("ready"));
        QVERIFY(!CheckpointRecord::read(path).value().describes(StoreFileState::of(path)));

        auto logLines = std::make_unique<StdoutCapture>();
        auto store = std::make_unique<PersistenceController>(path);
        const QString said = logLines->text();
        logLines.reset();
        const QString setAside = store->setAsideLog();
        const QStringList found = titles(store->viewContext());
        store.reset();
        ::kill(pid_t(holder.processId()), SIGKILL);
        holder.waitForFinished();
        QCOMPARE(setAside, QString());
        QCOMPARE(
            found,
            sorted(QStringList{QStringLiteral("A"), QStringLiteral("F1"), QStringLiteral("F2")} +
                   numbered(2)));
        QVERIFY2(said.contains(QStringLiteral("another program has the store open")),
                 qPrintable(said));
    }

    // A log that belongs to another file but cannot be set aside (a
    // read-only disk) keeps the store from opening, and says why and which
    // log: SQLite would otherwise apply it.
    void aLogThatCannotBeSetAsideStopsTheOpening()
    {
        TinyFileSystem disk(4096);
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        const QString path = disk.filePath(storeName);
        const QString older = disk.filePath(QStringLiteral("older.sqlite"));
        addNotes(path, {QStringLiteral("A")});
        QVERIFY(QFile::copy(path, older));
        addNotes(path, {QStringLiteral("B")});
        QVERIFY(runChild({QStringLiteral("write"), path, QStringLiteral("3")}).killed);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(older, path));
        const QByteArray restored = readAll(path);
        QVERIFY(disk.makeReadOnly());

        StdoutCapture logLines;
        try {
            PersistenceController store(path);
            QFAIL("the store opened with a log that belongs to another file");
        } catch (const StoreLoadError &error) {
            QVERIFY(error.message().contains(path + QStringLiteral("-wal")));
        }
        QCOMPARE(readAll(path), restored);
        QVERIFY(logLines.text().contains(QStringLiteral("could not be set aside")));
    }

    // The record is written whole or not at all, and is believed only for
    // the file it names.
    void theRecordDescribesOnlyItsFile_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("describes");
        const int copied = int(CheckpointRecord::Stage::copied);
        const int copying = int(CheckpointRecord::Stage::copying);
        QTest::newRow("copied, unchanged") << copied << int(same) << true;
        QTest::newRow("copied, written since") << copied << int(otherTime) << false;
        QTest::newRow("copied, another size") << copied << int(otherSize) << false;
        QTest::newRow("copied, another file") << copied << int(otherFile) << false;
        QTest::newRow("copied, no file") << copied << int(noFile) << false;
        QTest::newRow("copying, written since") << copying << int(otherTime) << true;
        QTest::newRow("copying, another size") << copying << int(otherSize) << true;
        QTest::newRow("copying, another file") << copying << int(otherFile) << false;
        QTest::newRow("copying, no file") << copying << int(noFile) << false;
    }

    void theRecordDescribesOnlyItsFile()
    {
        QFETCH(int, stage);
        QFETCH(int, change);
        QFETCH(bool, describes);
        QTemporaryDir dir;
        const QString path = dir.filePath(storeName);
        const CheckpointRecord written{CheckpointRecord::Stage(stage),
                                       StoreFileState{FileIdentity{7, 42}, 8192, 1000},
                                       FileIdentity{7, 43}};
        QVERIFY(written.write(path));
        const std::optional<CheckpointRecord> read = CheckpointRecord::read(path);
        QVERIFY(read);
        QCOMPARE(*read, written);
        std::optional<StoreFileState> current = written.file;
        switch (change) {
        case otherTime:
            current->modifiedNanoseconds += 1;
            break;
        case otherSize:
            current->size += 4096;
            break;
        case otherFile:
            current->file.inode += 1;
            break;
        case noFile:
            current.reset();
            break;
        }
        QCOMPARE(read->describes(current), describes);
    }

    void aRecordThatCannotBeReadIsNone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("qel Folian store file record 1\nstage copied\n"
                                                 "device 7\ninode 42\nsize 1\nmodified 1\n"
                                                 "log-device 7\n");
        QTest::newRow("not a number") << QByteArray("qel Folian store file record 1\nstage copied\n"
                                                    "device 7\ninode x\nsize 1\nmodified 1\n"
                                                    "log-device 7\nlog-inode 43\n");
        QTest::newRow("unknown stage") << QByteArray("qel Folian store file record 1\nstage gone\n"
                                                     "device 7\ninode 42\nsize 1\nmodified 1\n"
                                                     "log-device 7\nlog-inode 43\n");
    }

    void aRecordThatCannotBeReadIsNone()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(storeName);
        QVERIFY(overwrite(CheckpointRecord::pathFor(path), content));
        QVERIFY(!CheckpointRecord::read(path));
    }

    // Anything but a regular file in the record's place is no record, and
    // reading it never waits: a FIFO with no writer would hold the launch.
    void aRecordThatIsNotAFileIsNone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(storeName);
        QVERIFY(::mkfifo(QFile::encodeName(CheckpointRecord::pathFor(path)).constData(), 0600) ==
                0);
        QVERIFY(!CheckpointRecord::read(path));
    }

    // On a full disk a record is not written half: the one before stays,
    // and a copy of the log into the store goes on only once no record on
    // the disk could be taken for the file's state after it.
    void aFullDiskLeavesNoStaleRecord()
    {
        TinyFileSystem disk(2048);
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        const QString path = disk.filePath(storeName);
        const CheckpointRecord before{CheckpointRecord::Stage::copied,
                                      StoreFileState{FileIdentity{7, 42}, 8192, 1000},
                                      std::nullopt};
        {
            PersistenceController live(path);
            SqliteConnection &db = live.viewContext();
            for (int i = 0; i < 20; ++i)
                TemporaryStore::newNote(QStringLiteral("N %1").arg(i),
                                        QString(2000, QLatin1Char('x')))
                    .insert(db);
            disk.fill();
            CheckpointRecord other = before;
            QVERIFY(!other.write(path + QStringLiteral(".probe")));
            try {
                db.execute(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            } catch (const SqliteError &) {
            }
            const std::optional<CheckpointRecord> record = CheckpointRecord::read(path);
            QVERIFY(!record || record->describes(StoreFileState::of(path)));
            disk.free();
        }
        PersistenceController reopened(path);
        QCOMPARE(integrity(reopened.viewContext()), QStringLiteral("ok"));
        QCOMPARE(titles(reopened.viewContext()).size(), 20);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runAsChild(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    StoreLogTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storelog.moc"
