#include "EditorFixture.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

#include <memory>

// A note that tracks a file in a temporary folder, open in the editor with
// a real file watcher. Outside programs are played by plain writes (in
// place) and by writing a new file and renaming it over the old one (as
// most editors save).
class LocalFileTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorFixture> f;
    QString path;
    Note note;
    // Long enough that a test is never raced by the timers it does not
    // drive itself; every wait below is on state, with a generous timeout.
    static constexpr int longPause = 60 * 60 * 1000;
    static constexpr int timeout = 10000;

    void write(const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    void replace(const QByteArray &bytes)
    {
        const QString temporary = path + QStringLiteral(".tmp");
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QVERIFY(::rename(QFile::encodeName(temporary).constData(),
                         QFile::encodeName(path).constData()) == 0);
    }

    QByteArray bytes()
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void open(const QByteArray &initial)
    {
        QDir(f->dir.path()).mkdir(QStringLiteral("files"));
        path = f->dir.filePath(QStringLiteral("files/tracked.md"));
        write(initial);
        note = f->insertNote(QString());
        note.sourceFilePath = path;
        note.bookmarkData = BookmarkManager::makeBookmarkData(path);
        NoteRepository(f->store.db()).update(note);
        f->model.setDebounceInterval(longPause);
        f->model.setFileReloadDelay(10);
        f->model.load(note, f->store.db());
        QVERIFY(f->model.isWatchingFile());
    }

    // Saves the editor's text now, as the end of the pause would.
    void type(const QString &text, bool save)
    {
        f->model.contentDidChange(text);
        if (save)
            f->model.flushPendingEdit();
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    void anOutsideChangeComesIntoTheEditor()
    {
        open("# First\n");
        f->now = f->now.addSecs(60);
        write("# Changed outside\n\nthree more words\n");
        QTRY_COMPARE_WITH_TIMEOUT(
            f->model.content(), QStringLiteral("# Changed outside\n\nthree more words\n"), timeout);
        QVERIFY(f->model.htmlBody().contains(QStringLiteral("Changed outside")));
        QCOMPARE(f->updates.count(), 1);
        const Note updated = f->lastUpdate();
        QCOMPARE(updated.title, QStringLiteral("Changed outside"));
        QCOMPARE(updated.wordCount, 5);
        QCOMPARE(updated.modifiedAt, f->now);
        QCOMPARE(updated.content, QString());
        QCOMPARE(f->stored(note.id).title, QStringLiteral("Changed outside"));
        QVERIFY(!f->model.isModified());
    }

    void ourOwnSaveIsNotReadBackAndLaterTypingIsKept()
    {
        open("start\n");
        QSignalSpy checks(&f->model, &EditorViewModel::fileChecked);
        type(QStringLiteral("saved text\n"), true);
        QCOMPARE(bytes(), QByteArray("saved text\n"));
        QCOMPARE(f->updates.count(), 1);
        type(QStringLiteral("saved text\nand typing after the save\n"), false);
        // Another program rewrites the same text: every event so far has
        // been read once this one is.
        write("saved text\n");
        QTRY_VERIFY_WITH_TIMEOUT(checks.count() > 0, timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!f->model.hasPendingFileReload(), timeout);
        QCOMPARE(f->model.content(), QStringLiteral("saved text\nand typing after the save\n"));
        QCOMPARE(f->updates.count(), 1);
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
    }

    void changesAfterOurSaveAreStillSeen()
    {
        open("one\n");
        type(QStringLiteral("two\n"), true);
        // Our atomic save replaced the watched file; the watch must follow.
        write("three\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("three\n"), timeout);
        type(QStringLiteral("four\n"), true);
        write("five\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("five\n"), timeout);
    }

    void aFileReplacedByAnotherEditorIsStillWatched()
    {
        open("one\n");
        replace("two\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("two\n"), timeout);
        replace("three\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("three\n"), timeout);
        write("four\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("four\n"), timeout);
    }

    void aDeletedFileThatComesBackIsPickedUp()
    {
        open("here\n");
        StdoutCapture out;
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileMissing, timeout);
        QVERIFY(
            out.text().contains(QStringLiteral("[EditorViewModel] Local file was deleted/moved: ") +
                                QFileInfo(f->dir.path()).canonicalFilePath()));
        QCOMPARE(f->model.content(), QStringLiteral("here\n"));

        write("back again\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("back again\n"), timeout);

        // And after another delete, the next save writes the file again.
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileMissing, timeout);
        type(QStringLiteral("written again\n"), true);
        QCOMPARE(bytes(), QByteArray("written again\n"));
    }

    void anOutsideChangeDuringUnsavedEditsKeepsBoth()
    {
        open("base\n");
        type(QStringLiteral("base\nmine\n"), false);
        write("base\ntheirs\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileChangedOnDisk,
                                  timeout);
        QVERIFY(f->model.notice().offersReload());
        QCOMPARE(f->model.content(), QStringLiteral("base\nmine\n"));

        // Saving meanwhile stores the note but leaves the outside text.
        f->model.flushPendingEdit();
        QCOMPARE(bytes(), QByteArray("base\ntheirs\n"));
        QCOMPARE(f->model.content(), QStringLiteral("base\nmine\n"));

        f->model.reloadFromDisk();
        QCOMPARE(f->model.content(), QStringLiteral("base\ntheirs\n"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
        QCOMPARE(f->lastUpdate().title, QStringLiteral("base"));
    }

    void keepingTheEditorTextWritesIt()
    {
        open("base\n");
        type(QStringLiteral("mine\n"), false);
        replace("theirs\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileChangedOnDisk,
                                  timeout);
        f->model.keepEditorText();
        QCOMPARE(bytes(), QByteArray("mine\n"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
        QVERIFY(!f->model.hasPendingEdit());
    }

    void lineEndingsAndByteOrderMarkRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("afterEdit");
        QTest::newRow("LF") << QByteArray("a\nb\n") << "a\nb\n" << QByteArray("a\nb\nc\n");
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << "a\nb\n"
                              << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("CR") << QByteArray("a\rb\r") << "a\nb\n" << QByteArray("a\rb\rc\r");
        QTest::newRow("BOM and CRLF") << QByteArray("\xEF\xBB\xBF"
                                                    "a\r\nb\r\n")
                                      << "a\nb\n"
                                      << QByteArray("\xEF\xBB\xBF"
                                                    "a\r\nb\r\nc\r\n");
    }

    void lineEndingsAndByteOrderMarkRoundTrip()
    {
        QFETCH(QByteArray, initial);
        QFETCH(QString, shown);
        QFETCH(QByteArray, afterEdit);
        open(initial);
        QCOMPARE(f->model.content(), shown);

        // Saving the unchanged text leaves the file untouched.
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        f->model.saveNow();
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(bytes(), initial);

        type(shown + QStringLiteral("c\n"), true);
        QCOMPARE(bytes(), afterEdit);
    }

    void writingKeepsThePermissions()
    {
        open("private\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        type(QStringLiteral("still private\n"), true);
        QCOMPARE(bytes(), QByteArray("still private\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    void invalidUtf8OnDiskIsIgnored()
    {
        open("fine\n");
        QSignalSpy checks(&f->model, &EditorViewModel::fileChecked);
        StdoutCapture out;
        write("caf\xe9\n");
        QTRY_VERIFY_WITH_TIMEOUT(checks.count() > 0, timeout);
        QCOMPARE(f->model.content(), QStringLiteral("fine\n"));
        QCOMPARE(f->updates.count(), 0);
        QCOMPARE(out.text(), QString());
    }

    void aPendingReloadDoesNotCrossIntoAnotherNote()
    {
        open("old file\n");
        f->model.setFileReloadDelay(longPause);
        f->model.load(note, f->store.db()); // the file is watched with the long delay
        write("changed old file\n");
        QTRY_VERIFY_WITH_TIMEOUT(f->model.hasPendingFileReload(), timeout);

        const Note other = f->insertNote(QStringLiteral("other note"));
        f->model.load(other, f->store.db());
        QVERIFY(!f->model.hasPendingFileReload());
        f->model.flushPendingFileReload();
        QCOMPARE(f->model.content(), QStringLiteral("other note"));
        QCOMPARE(f->stored(other.id).content, QStringLiteral("other note"));
        QCOMPARE(f->updates.count(), 0);
    }

    void aFailedWriteIsReportedAndTheStoreStillSaves()
    {
        open("text\n");
        // The folder is gone: no temporary file can be made beside the file.
        QVERIFY(QDir(f->dir.filePath(QStringLiteral("files"))).removeRecursively());
        QVERIFY(!QFile::exists(path));
        StdoutCapture out;
        type(QStringLiteral("new text\n"), true);
        QVERIFY(out.text().contains(QStringLiteral("Error writing to local file: ")));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileWriteFailed);
        QCOMPARE(f->updates.count(), 1);
        QCOMPARE(f->lastUpdate().title, QStringLiteral("new text"));
    }
};

QTEST_GUILESS_MAIN(LocalFileTest)
#include "tst_localfile.moc"
