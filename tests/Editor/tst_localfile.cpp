#include "Base/AppLanguage.h"
#include "EditorFixture.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Support/NoteSaverProbe.h"
#include "Support/NoteWriteQueueProbe.h"
#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"
#include "Support/TinyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Hold the store's writer before each write, where a test asks for it.
    QSemaphore m_writing;
    QSemaphore m_proceed;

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

    // An outside write a while after the last one, as another program's
    // save comes: its modification time is a second later than the file's,
    // whatever the file system clock's tick.
    void writeLater(const QByteArray &bytes)
    {
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        write(bytes);
        struct timespec times[2] = {before.st_atim, before.st_mtim};
        times[1].tv_sec += 1;
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    QByteArray bytes()
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Opens a note tracking a new file in `folder` (a folder of the
    // fixture's own by default); reloadDelay is the wait between a file
    // event and the re-read.
    void open(const QByteArray &initial, int reloadDelay = 10, QString folder = QString())
    {
        if (folder.isEmpty()) {
            QDir(f->dir.path()).mkdir(QStringLiteral("files"));
            folder = f->dir.filePath(QStringLiteral("files"));
        }
        path = QFileInfo(folder + QStringLiteral("/tracked.md")).absoluteFilePath();
        write(initial);
        path = QFileInfo(path).canonicalFilePath();
        note = f->insertTrackedNote(path);
        f->model.setDebounceInterval(longPause);
        f->model.fileSession().setReloadDelay(reloadDelay);
        f->model.load(note);
        QVERIFY(f->model.fileSession().isWatching());
    }

    // Opens another note and then the tracked one again, as a user switching
    // away and back does.
    void switchAwayAndBack()
    {
        const Note other = f->insertNote(QStringLiteral("other"));
        f->model.load(other);
        f->model.load(f->stored(note.id));
    }

    QString storedText() { return f->stored(note.id).content; }

    // Ends the editor as quitting does (a pending edit saved, the file
    // closed) and opens the note in a new one, as the program's next run.
    std::unique_ptr<EditorViewModel> restart()
    {
        f->model.clear();
        auto model = std::make_unique<EditorViewModel>(f->themes, f->settings, f->notifications,
                                                       f->store.db());
        model->setDebounceInterval(longPause);
        model->fileSession().setReloadDelay(10);
        model->load(f->stored(note.id));
        // What the load stores has landed.
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(model->saver()));
        return model;
    }

    mode_t mode()
    {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
    }

    // The user's answer to a notice about the file, with the editor showing
    // `typed`: saving it again puts that text in the file and empties the
    // stored copy; stopping the tracking keeps it in the note alone.
    void answer(EditorNotice::Action choice, const QString &typed)
    {
        f->model.runNoticeAction(choice);
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
        QCOMPARE(f->model.content(), typed);
        if (choice == EditorNotice::Action::saveAgain) {
            QCOMPARE(bytes(), typed.toUtf8());
            QCOMPARE(storedText(), QString());
            QCOMPARE(f->model.fileSession().path(), path);
        } else {
            QCOMPARE(storedText(), typed);
            QVERIFY(!f->stored(note.id).bookmarkData.has_value());
            QCOMPARE(f->model.fileSession().path(), QString());
        }
    }

    // Saves the editor's text now, as the end of the pause would.
    void type(const QString &text, bool save)
    {
        f->model.contentDidChange(text);
        if (save)
            saveTypingNow(f->model);
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup()
    {
        // A writer held by a test that failed is let go first.
        m_proceed.release(1000);
        f.reset();
        m_writing.acquire(m_writing.available());
        m_proceed.acquire(m_proceed.available());
    }

    void anOutsideChangeComesIntoTheEditor()
    {
        open("# First\n");
        f->now = f->now.addSecs(60);
        write("# Changed outside\n\nthree more words\n");
        QTRY_COMPARE_WITH_TIMEOUT(
            f->model.content(), QStringLiteral("# Changed outside\n\nthree more words\n"), timeout);
        QVERIFY(f->model.htmlBody().contains(QStringLiteral("Changed outside")));
        // The text taken in is stored off this thread.
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(f->model.saver()));
        QCOMPARE(f->updates.count(), 1);
        const Note updated = f->lastUpdate();
        QCOMPARE(updated.title, QStringLiteral("Changed outside"));
        QCOMPARE(updated.wordCount, 5);
        QCOMPARE(updated.modifiedAt, f->now);
        QCOMPARE(updated.content, QString());
        QCOMPARE(f->stored(note.id).title, QStringLiteral("Changed outside"));
        QVERIFY(!f->model.isModified());
    }

    // Taking the file's text is a save like any other: once the store takes
    // it, the notice of an earlier failed save is gone.
    void aStoredOutsideChangeEndsTheFailedSaveNotice()
    {
        open("# First\n");
        f->store.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON NoteEntity "
                                             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        StdoutCapture out;
        type(QStringLiteral("# Typed\n"), true);
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::saveFailed);
        QCOMPARE(bytes(), QByteArray("# Typed\n"));

        f->store.db().execute(QStringLiteral("DROP TRIGGER refuse"));
        write("# Changed outside\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("# Changed outside\n"),
                                  timeout);
        QCOMPARE(f->stored(note.id).title, QStringLiteral("Changed outside"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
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
        QTRY_VERIFY_WITH_TIMEOUT(!f->model.fileSession().hasPendingReload(), timeout);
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

        // After another delete, typing goes to the note, and the file is
        // made again only when the user asks for it.
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileMissing, timeout);
        type(QStringLiteral("written again\n"), true);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(storedText(), QStringLiteral("written again\n"));
        f->model.runNoticeAction(EditorNotice::Action::saveAgain);
        QCOMPARE(bytes(), QByteArray("written again\n"));
        QCOMPARE(storedText(), QString());
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
    }

    void aMovedOrDeletedFileWaitsForTheUsersChoice_data()
    {
        QTest::addColumn<bool>("moveIt");
        QTest::addColumn<EditorNotice::Action>("choice");
        QTest::newRow("deleted, saved again") << false << EditorNotice::Action::saveAgain;
        QTest::newRow("moved, saved again") << true << EditorNotice::Action::saveAgain;
        QTest::newRow("deleted, no longer tracked") << false << EditorNotice::Action::stopTracking;
        QTest::newRow("moved, no longer tracked") << true << EditorNotice::Action::stopTracking;
    }

    void aMovedOrDeletedFileWaitsForTheUsersChoice()
    {
        QFETCH(bool, moveIt);
        QFETCH(EditorNotice::Action, choice);
        open("kept\n");
        const QString moved = path + QStringLiteral(".moved");
        if (moveIt)
            QVERIFY(QFile::rename(path, moved));
        else
            QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileMissing, timeout);
        QCOMPARE(f->model.notice().actions(),
                 (QList{EditorNotice::Action::saveAgain, EditorNotice::Action::stopTracking}));

        const QString typed = QStringLiteral("kept\nand typed\n");
        type(typed, true);
        QVERIFY(!QFile::exists(path));
        if (moveIt) {
            QFile file(moved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("kept\n"));
        }
        QCOMPARE(storedText(), typed);
        QCOMPARE(f->model.content(), typed);

        answer(choice, typed);
        if (choice == EditorNotice::Action::stopTracking) {
            QVERIFY(!QFile::exists(path));
            type(typed + QStringLiteral("more\n"), true);
            QCOMPARE(storedText(), typed + QStringLiteral("more\n"));
            QVERIFY(!QFile::exists(path));
        }
    }

    void aFileReplacedByALinkIsNeitherReadNorWrittenThrough()
    {
        open("mine\n");
        const QString secret = f->dir.filePath(QStringLiteral("secret.txt"));
        {
            QFile file(secret);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("secret\n");
        }
        const QString link = path + QStringLiteral(".link");
        QVERIFY(QFile::link(secret, link));
        QVERIFY(::rename(QFile::encodeName(link).constData(),
                         QFile::encodeName(path).constData()) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileReplaced,
                                  timeout);
        QCOMPARE(f->model.content(), QStringLiteral("mine\n"));

        type(QStringLiteral("mine\nmore\n"), true);
        QVERIFY(S_ISLNK(mode()));
        QCOMPARE(storedText(), QStringLiteral("mine\nmore\n"));
        QFile file(secret);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("secret\n"));
        file.close();

        // Saving it again there puts our file in the link's place.
        f->model.runNoticeAction(EditorNotice::Action::saveAgain);
        QVERIFY(S_ISREG(mode()));
        QCOMPARE(bytes(), QByteArray("mine\nmore\n"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("secret\n"));
        QCOMPARE(storedText(), QString());
    }

    // Saving again over a folder that took the file's place is refused;
    // the notice names the file and why, all in the interface language.
    void aRefusedSaveAgainIsToldInTheInterfaceLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("notice"); // %1 the file's path
        QTest::newRow("Polish")
            << false
            << "Nie udało się zapisać pliku (nie można zapisać pliku %1: „tracked.md” nie jest "
               "zwykłym plikiem (może to być folder, potok, urządzenie lub gniazdo), więc nie "
               "zostanie zastąpiony). Tekst pozostaje w edytorze i w notatce.";
        QTest::newRow("English")
            << true
            << "The file could not be written (cannot write file %1: “tracked.md” is not a "
               "regular file (it may be a folder, a pipe, a device or a socket), so it is not "
               "replaced). The text stays in the editor and in the note.";
    }
    void aRefusedSaveAgainIsToldInTheInterfaceLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, notice);
        const auto polish = qScopeGuard([] { AppLanguage::setCurrent(AppLanguage::Polish); });
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        open("old\n");
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileReplaced,
                                  timeout);
        f->model.runNoticeAction(EditorNotice::Action::saveAgain);
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileWriteFailed);
        QCOMPARE(f->model.notice().text(), notice.arg(path));
        QVERIFY(QFileInfo(path).isDir());
    }

    void anOutsideWriteJustBeforeOurSaveIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("renameOver");
        QTest::addColumn<EditorNotice::Kind>("notice");
        QTest::addColumn<EditorNotice::Action>("choice");
        QTest::newRow("rewritten in place") << false << EditorNotice::Kind::fileChangedOnDisk
                                            << EditorNotice::Action::keepEditorText;
        QTest::newRow("a new file renamed over it")
            << true << EditorNotice::Kind::fileReplaced << EditorNotice::Action::saveAgain;
    }

    void anOutsideWriteJustBeforeOurSaveIsNotOverwritten()
    {
        QFETCH(bool, renameOver);
        QFETCH(EditorNotice::Kind, notice);
        QFETCH(EditorNotice::Action, choice);
        // The watcher has not looked yet when the save comes.
        open("base\n", longPause);
        type(QStringLiteral("mine\n"), false);
        if (renameOver)
            replace("theirs\n");
        else
            write("theirs\n");
        saveTypingNow(f->model);
        QCOMPARE(bytes(), QByteArray("theirs\n"));
        QCOMPARE(f->model.notice().kind, notice);
        QCOMPARE(f->model.content(), QStringLiteral("mine\n"));
        QCOMPARE(storedText(), QStringLiteral("mine\n"));

        // Only the user's choice writes over the other program's text.
        f->model.runNoticeAction(choice);
        QCOMPARE(bytes(), QByteArray("mine\n"));
        QCOMPARE(storedText(), QString());
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
    }

    void unsavedEditsUnderAChangeOnDiskSurviveASwitch()
    {
        open("base\n");
        type(QStringLiteral("base\nmine\n"), false);
        write("base\ntheirs\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileChangedOnDisk,
                                  timeout);
        switchAwayAndBack();
        QCOMPARE(f->model.content(), QStringLiteral("base\nmine\n"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileChangedOnDisk);
        QCOMPARE(bytes(), QByteArray("base\ntheirs\n"));

        f->model.reloadFromDisk();
        QCOMPARE(f->model.content(), QStringLiteral("base\ntheirs\n"));
        QCOMPARE(storedText(), QString());
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
    }

    void anOpenedFileShowsItsWordCountAtOnce()
    {
        open("# Title\n\nthree more words\n");
        QCOMPARE(f->model.note()->wordCount, 4);
        QCOMPARE(f->stored(note.id).wordCount, 4);
        QCOMPARE(f->updates.count(), 0);
    }

    // Opening the file stores the note as it is, unannounced; an edit saved
    // while that store is still being written is announced, once.
    void aStoreAsIsStaysUnannouncedBehindANewerEdit()
    {
        NoteWriteQueueProbe::setBeforeEachJob(NoteSaverProbe::writes(f->model.saver()), [this] {
            m_writing.release();
            m_proceed.acquire();
        });
        open("# Title\n\nthree more words\n");
        QVERIFY(m_writing.tryAcquire(1, 60000));
        type(QStringLiteral("# Typed\n"), false);
        f->model.saveBeforeLeaving();
        m_proceed.release(2);
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(f->model.saver()));
        QCOMPARE(f->updates.count(), 1);
        QCOMPARE(f->lastUpdate().title, QStringLiteral("Typed"));
        QCOMPARE(f->stored(note.id).title, QStringLiteral("Typed"));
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

        // Saving meanwhile (as quitting does) leaves the outside text in the
        // file and keeps the editor's in the store.
        saveTypingNow(f->model);
        QCOMPARE(bytes(), QByteArray("base\ntheirs\n"));
        QCOMPARE(f->model.content(), QStringLiteral("base\nmine\n"));
        QCOMPARE(storedText(), QStringLiteral("base\nmine\n"));

        f->model.reloadFromDisk();
        QCOMPARE(f->model.content(), QStringLiteral("base\ntheirs\n"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(f->model.saver()));
        QCOMPARE(f->lastUpdate().title, QStringLiteral("base"));
    }

    void keepingTheEditorTextWritesIt()
    {
        open("base\n");
        type(QStringLiteral("mine\n"), false);
        replace("theirs\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileChangedOnDisk,
                                  timeout);
        f->model.runNoticeAction(EditorNotice::Action::keepEditorText);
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
        f->model.contentDidChange(f->model.content());
        saveTypingNow(f->model);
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

    // A file another program made something no note can show is told at
    // once, whether the watcher or a save sees it first. Until the user
    // chooses, the note keeps the text and the file is left as it is;
    // writing the text to it and stopping the tracking are the choices.
    void aFileNoNoteCanShowWaitsForTheUsersChoice_data()
    {
        QTest::addColumn<bool>("oversize");
        QTest::addColumn<bool>("seenBySave");
        QTest::addColumn<EditorNotice::Action>("choice");
        QTest::newRow("not UTF-8, written to") << false << false << EditorNotice::Action::saveAgain;
        QTest::newRow("over 5 MB, no longer tracked")
            << true << false << EditorNotice::Action::stopTracking;
        QTest::newRow("not UTF-8 seen by a save, no longer tracked")
            << false << true << EditorNotice::Action::stopTracking;
        QTest::newRow("over 5 MB seen by a save, written to")
            << true << true << EditorNotice::Action::saveAgain;
    }

    void aFileNoNoteCanShowWaitsForTheUsersChoice()
    {
        QFETCH(bool, oversize);
        QFETCH(bool, seenBySave);
        QFETCH(EditorNotice::Action, choice);
        open("fine\n", seenBySave ? longPause : 10);
        StdoutCapture out;
        const QString shown =
            seenBySave ? QStringLiteral("fine, typed\n") : QStringLiteral("fine\n");
        if (seenBySave)
            type(shown, false);
        const QByteArray notText = "caf\xe9 by another program\n";
        constexpr qint64 bigSize = 6 * 1024 * 1024;
        if (oversize) // sparse: six megabytes on paper, nothing on the disk
            QVERIFY(::truncate(QFile::encodeName(path).constData(), bigSize) == 0);
        else
            write(notText);
        const auto fileIsAsTheyLeftIt = [&] {
            return oversize ? QFileInfo(path).size() == bigSize : bytes() == notText;
        };

        const EditorNotice::Kind kind = oversize ? EditorNotice::Kind::fileTooLargeOnDisk
                                                 : EditorNotice::Kind::fileNotTextOnDisk;
        if (seenBySave)
            saveTypingNow(f->model);
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, kind, timeout);
        QVERIFY(f->model.notice().text().contains(path));
        QCOMPARE(f->model.notice().actions(),
                 (QList{EditorNotice::Action::saveAgain, EditorNotice::Action::stopTracking}));
        QVERIFY(!f->model.notice().canBeDismissed());
        QCOMPARE(f->model.content(), shown);
        QCOMPARE(storedText(), shown);
        QCOMPARE(f->updates.count(), seenBySave ? 1 : 0);
        QCOMPARE(out.text(), QString());
        QVERIFY(fileIsAsTheyLeftIt());

        // Typing meanwhile goes to the note, never over the file.
        const QString typed = shown + QStringLiteral("more\n");
        type(typed, true);
        QCOMPARE(f->model.notice().kind, kind);
        QCOMPARE(storedText(), typed);
        QVERIFY(fileIsAsTheyLeftIt());

        answer(choice, typed);
        if (choice == EditorNotice::Action::stopTracking)
            QVERIFY(fileIsAsTheyLeftIt());
    }

    void aFileThatIsTextAgainEndsTheNotice()
    {
        open("fine\n");
        write("caf\xe9\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileNotTextOnDisk,
                                  timeout);
        write("caf\xc3\xa9\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("café\n"), timeout);
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
        QCOMPARE(storedText(), QString());
    }

    // Whether the file changed while the program was closed is told from
    // the note's bookmark, which records the file as it stood when it last
    // held the note's text: a change is asked about, our own saves are not.
    void aRestartTellsWhetherTheFileChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("story");
        QTest::addColumn<EditorNotice::Kind>("notice");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a change on disk left unanswered")
            << "unanswered" << EditorNotice::Kind::fileChangedOnDisk << "base\nmine\n";
        QTest::newRow("a failed write, then a change while closed")
            << "failed, changed" << EditorNotice::Kind::fileChangedOnDisk << "base\nmine\n";
        QTest::newRow("saves, then a failed write; the file untouched")
            << "failed" << EditorNotice::Kind::unsavedFileText << "base\nmine\n";
        QTest::newRow("saved, then changed while closed")
            << "changed" << EditorNotice::Kind::none << "theirs\n";
    }

    void aRestartTellsWhetherTheFileChangedMeanwhile()
    {
        QFETCH(QString, story);
        QFETCH(EditorNotice::Kind, notice);
        QFETCH(QString, shown);
        open("base\n");
        const auto makeReadOnly = [this] {
            return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        };
        const auto makeWritable = [this] {
            return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
        QByteArray onDisk = "base\ntheirs\n";
        if (story == QLatin1String("unanswered")) {
            type(QStringLiteral("base\nmine\n"), false);
            writeLater(onDisk);
            QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::fileChangedOnDisk,
                                      timeout);
        } else if (story == QLatin1String("failed, changed")) {
            QVERIFY(makeReadOnly());
            type(QStringLiteral("base\nmine\n"), true);
            QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileWriteFailed);
            f->model.clear();
            QVERIFY(makeWritable());
            writeLater(onDisk);
        } else if (story == QLatin1String("failed")) {
            type(QStringLiteral("base\nsaved\n"), true);
            type(QStringLiteral("base\nsaved again\n"), true);
            QVERIFY(makeReadOnly());
            type(QStringLiteral("base\nmine\n"), true);
            QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileWriteFailed);
            QVERIFY(makeWritable());
            onDisk = "base\nsaved again\n";
        } else {
            type(QStringLiteral("base\nsaved\n"), true);
            f->model.clear();
            onDisk = "theirs\n";
            writeLater(onDisk);
        }

        const std::unique_ptr<EditorViewModel> model = restart();
        QCOMPARE(model->content(), shown);
        QCOMPARE(model->notice().kind, notice);
        QCOMPARE(bytes(), onDisk);
        if (notice == EditorNotice::Kind::none) {
            // The note is in step with the file as it is now: a later
            // opening finds nothing changed.
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
            const FileFingerprint recorded =
                BookmarkManager::recordedFingerprint(*f->stored(note.id).bookmarkData);
            QCOMPARE(recorded.inode, quint64(st.st_ino));
            QCOMPARE(recorded.modifiedNs,
                     qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
            QCOMPARE(storedText(), QString());
            return;
        }
        // The editor's text goes to the file only by the user's choice.
        model->runNoticeAction(EditorNotice::Action::keepEditorText);
        QCOMPARE(model->notice().kind, EditorNotice::Kind::none);
        QCOMPARE(bytes(), shown.toUtf8());
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(model->saver()));
        QCOMPARE(storedText(), QString());
        const std::unique_ptr<EditorViewModel> again = restart();
        QCOMPARE(again->notice().kind, EditorNotice::Kind::none);
        QCOMPARE(again->content(), shown);
    }

    // Our save writes a file with other names in place: they all keep
    // showing the same text, and changes after it are still seen.
    void aFileWithAnotherLinkKeepsIt()
    {
        open("one\n");
        const QString other = path + QStringLiteral(".other-name");
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) ==
                0);
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        type(QStringLiteral("two\n"), true);
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
        QCOMPARE(storedText(), QString());
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("two\n"));
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t(2));

        write("three\n");
        QTRY_COMPARE_WITH_TIMEOUT(f->model.content(), QStringLiteral("three\n"), timeout);
    }

    void aPendingReloadDoesNotCrossIntoAnotherNote()
    {
        open("old file\n");
        f->model.fileSession().setReloadDelay(longPause);
        f->model.load(note); // the file is watched with the long delay
        write("changed old file\n");
        QTRY_VERIFY_WITH_TIMEOUT(f->model.fileSession().hasPendingReload(), timeout);

        const Note other = f->insertNote(QStringLiteral("other note"));
        f->model.load(other);
        QVERIFY(!f->model.fileSession().hasPendingReload());
        f->model.fileSession().flushPendingReload();
        QCOMPARE(f->model.content(), QStringLiteral("other note"));
        QCOMPARE(f->stored(other.id).content, QStringLiteral("other note"));
        QCOMPARE(f->updates.count(), 0);
    }

    // A file without write permission, whoever runs the program (root
    // included): the file and its mode stay, and the note keeps the typing
    // until the file can take it.
    void aReadOnlyFileIsNotWrittenAndTheTypingIsKept()
    {
        open("old\n");
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        StdoutCapture out;
        type(QStringLiteral("typed\n"), true);
        QVERIFY(out.text().contains(QStringLiteral("Error writing to local file: ")));
        QCOMPARE(bytes(), QByteArray("old\n"));
        QCOMPARE(mode() & 07777, mode_t(0444));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileWriteFailed);
        QCOMPARE(f->model.notice().actions(), QList{EditorNotice::Action::retryWrite});
        QCOMPARE(storedText(), QStringLiteral("typed\n"));
        QCOMPARE(f->updates.count(), 1);
        QCOMPARE(f->lastUpdate().title, QStringLiteral("typed"));

        switchAwayAndBack();
        QCOMPARE(f->model.content(), QStringLiteral("typed\n"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::unsavedFileText);
        QVERIFY(f->model.notice().actions().contains(EditorNotice::Action::keepEditorText));
        QVERIFY(!f->model.notice().text().isEmpty());

        // Still read-only: writing it fails again, and says so.
        f->model.runNoticeAction(EditorNotice::Action::keepEditorText);
        QCOMPARE(bytes(), QByteArray("old\n"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileWriteFailed);
        QCOMPARE(storedText(), QStringLiteral("typed\n"));

        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        f->model.runNoticeAction(EditorNotice::Action::retryWrite);
        QCOMPARE(bytes(), QByteArray("typed\n"));
        QCOMPARE(storedText(), QString());
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
    }

    void aFullDiskKeepsTheFileAndTheTypedText()
    {
        TinyFileSystem disk;
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        open("old text\n", 10, disk.path());
        disk.fill();
        StdoutCapture out;
        // Under one write buffer: the size a buffered save once committed
        // empty.
        const QString typed = QStringLiteral("new text ").repeated(300);
        type(typed, true);
        QCOMPARE(bytes(), QByteArray("old text\n"));
        QVERIFY(out.text().contains(QStringLiteral("Error writing to local file: ")));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileWriteFailed);
        QCOMPARE(storedText(), typed);

        disk.free();
        f->model.runNoticeAction(EditorNotice::Action::retryWrite);
        QCOMPARE(bytes(), typed.toUtf8());
        QCOMPARE(storedText(), QString());
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
        f.reset(); // closes the file before its file system goes
    }
};

QTEST_GUILESS_MAIN(LocalFileTest)
#include "tst_localfile.moc"
