/*
 * Drives AppDelegate::openURLs with files written to temporary folders and checks what comes out
 * of it: each announcement on AppNotifications::openLocalFile, the requests left in
 * PendingLocalFiles, the refusals sent by filesNotOpened and the lines printed to standard output.
 * Each test makes its own notifications, pending list and delegate, so nothing carries over
 * between tests. Announcements come after openURLs returns, so the tests run the event loop with
 * processEvents or QTRY_COMPARE before they count them.
 */
#include "App/AppDelegate.h"
#include "Base/AppError.h"
#include "Platform/FileSizeLimits.h"
#include "State/AppNotifications.h"
#include "State/PendingLocalFiles.h"
#include "Support/OpenedFileNames.h"
#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fakeBookmark(const QString &path)
{
    // The bookmark is the prefix followed by the UTF-8 path, so a test can work out from the path
    // alone both the expected bookmarkData and the byte count in the log.
    return "bookmark:" + path.toUtf8();
}

// A failed open or a short write ends the whole test run with qFatal, because every check after it
// would depend on a file that is not there. The function returns the file's local URL, ready to
// pass to openURLs.
QUrl writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
    return QUrl::fromLocalFile(file.fileName());
}

// Only the file names are kept, so order and selection can be compared without the temporary
// folder's path.
QStringList fileNames(const QList<LocalFileOpenRequest> &requests)
{
    QStringList names;
    for (const LocalFileOpenRequest &request : requests)
        names << request.url.fileName();
    return names;
}

} // namespace

class AppDelegateTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // The files a program is given are taken by name: Markdown only.
    void givenFilesAreTakenByName_data() { OpenedFileNames::addRows(); }
    // Each row gives a file name and whether it counts as Markdown. A file that is taken is
    // announced once, prints log output and waits in the pending list. Any other file leaves all
    // three empty.
    void givenFilesAreTakenByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, givenToProgram);
        QTemporaryDir dir;
        const QUrl file = writeFile(dir, name, "# x\n");
        AppNotifications notifications;
        PendingLocalFiles pending;
        AppDelegate delegate(notifications, pending, fakeBookmark);
        QSignalSpy announced(&notifications, &AppNotifications::openLocalFile);
        StdoutCapture output;
        delegate.openURLs({file});
        // One pass of the event loop delivers the announcement; the counts below rely on that.
        QCoreApplication::processEvents();
        QCOMPARE(announced.count(), givenToProgram ? 1 : 0);
        QCOMPARE(output.text().isEmpty(), !givenToProgram);
        QCOMPARE(fileNames(pending.takeAll()), givenToProgram ? QStringList{name} : QStringList());
    }

    void commandLinePathsBecomeAbsolute()
    {
        // A note keeps the path of its file; one relative to the folder the
        // application was started in would point elsewhere later.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_qs));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path() + u"/sub"_qs));
        // The inputs are a plain relative path, one that climbs to the parent, an absolute path
        // and an empty string. The empty one yields no URL, so three URLs are expected.
        const QList<QUrl> urls =
            AppDelegate::fileURLs({u"a.md"_qs, u"../b.md"_qs, u"/srv/notes/c.md"_qs, QString()});
        // The folder is restored before any comparison, because a failing QCOMPARE returns from
        // the test and would leave the process in the temporary folder.
        QDir::setCurrent(previous);
        // The current folder is reported with links resolved.
        const QString root = QDir(dir.path()).canonicalPath();
        QCOMPARE(urls,
                 (QList<QUrl>{QUrl::fromLocalFile(root + u"/sub/a.md"_qs),
                              QUrl::fromLocalFile(root + u"/b.md"_qs),
                              QUrl::fromLocalFile(u"/srv/notes/c.md"_qs)}));
    }

    void requestsArriveInOrderAfterTheCall()
    {
        QTemporaryDir dir;
        const QUrl first = writeFile(dir, u"Notes.MD"_qs, "# Pierwsza\n");
        // An image between the Markdown files is dropped, and the files on either side keep their
        // order.
        const QUrl image = writeFile(dir, u"photo.png"_qs, "\x89PNG");
        const QUrl second = writeFile(dir, u"b.mdown"_qs, "# Zażółć\n");
        // An empty file is still opened; it counts as the third announcement.
        const QUrl third = writeFile(dir, u"c.mkd"_qs, "");

        AppNotifications notifications;
        PendingLocalFiles pending;
        AppDelegate delegate(notifications, pending, fakeBookmark);
        QList<LocalFileOpenRequest> announced;
        connect(&notifications, &AppNotifications::openLocalFile, this,
                [&](const LocalFileOpenRequest &request) { announced << request; });
        QSignalSpy raise(&delegate, &AppDelegate::raiseWindowRequested);

        StdoutCapture output;
        delegate.openURLs({first, image, second, third});
        // Nothing is announced during the call itself; the three requests arrive later.
        QVERIFY(announced.isEmpty());
        QTRY_COMPARE(announced.size(), 3);

        QCOMPARE(fileNames(announced), (QStringList{u"Notes.MD"_qs, u"b.mdown"_qs, u"c.mkd"_qs}));
        QCOMPARE(announced[1].content, u"# Zażółć\n"_qs);
        QCOMPARE(announced[1].bookmarkData, fakeBookmark(second.toLocalFile()));
        QCOMPARE(fileNames(pending.takeAll()), fileNames(announced));
        // The window is asked to come forward once for each opened file, so three times here.
        QCOMPARE(raise.count(), 3);

        const QStringList lines = output.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The count in the first log line covers only the Markdown files: three of the four given.
        QCOMPARE(lines.value(0), u"[AppDelegate] Opening 3 markdown file(s)"_qs);
        QCOMPARE(lines.value(1), u"[AppDelegate] Processing: Notes.MD, sandboxAccess: true"_qs);
        // The logged size equals the length of the first file's bookmark, which is the prefix plus
        // its full path.
        QCOMPARE(lines.value(2),
                 u"[AppDelegate] Bookmark created: %1 bytes"_qs.arg(
                     fakeBookmark(first.toLocalFile()).size()));
    }

    // With no Markdown file among the inputs there is no announcement, no pending request and not
    // even the opening log line.
    void onlyOtherFilesDoNothing()
    {
        QTemporaryDir dir;
        AppNotifications notifications;
        PendingLocalFiles pending;
        AppDelegate delegate(notifications, pending, fakeBookmark);
        QSignalSpy announced(&notifications, &AppNotifications::openLocalFile);
        StdoutCapture output;
        delegate.openURLs(
            {writeFile(dir, u"readme.txt"_qs, "x"), writeFile(dir, u"README"_qs, "x")});
        QCoreApplication::processEvents();
        QCOMPARE(announced.count(), 0);
        QCOMPARE(output.text(), QString());
        QVERIFY(pending.takeAll().isEmpty());
    }

    // A file that cannot be opened is skipped, and the user is told which
    // and why, whatever the reason.
    void unreadableFilesAreSkipped_data()
    {
        // Columns: the bytes written to bad.md, what is placed at that path (a file, nothing, a
        // folder, a FIFO) and the failure expected for it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<LocalMarkdownFile::ReadFailure>("failure");
        using Failure = LocalMarkdownFile::ReadFailure;
        // Both this row and the next contain bytes that are not valid UTF-8; the second ends
        // partway through a two-byte sequence.
        QTest::newRow("latin-1") << QByteArray("Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1\n")
                                 << u"file"_qs << Failure::notUtf8;
        QTest::newRow("cut multi-byte sequence")
            << QByteArray("abc \xc5") << u"file"_qs << Failure::notUtf8;
        QTest::newRow("missing") << QByteArray() << u"none"_qs << Failure::missing;
        QTest::newRow("a folder") << QByteArray() << u"folder"_qs << Failure::folder;
        QTest::newRow("a FIFO") << QByteArray() << u"fifo"_qs << Failure::notRegularFile;
        // This file is one byte over FileSizeLimits::maxTextFileBytes.
        QTest::newRow("larger than a note may be")
            << QByteArray(FileSizeLimits::maxTextFileBytes + 1, 'a') << u"file"_qs
            << Failure::tooLarge;
    }
    void unreadableFilesAreSkipped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(LocalMarkdownFile::ReadFailure, failure);
        QTemporaryDir dir;
        const QString badPath = dir.filePath(u"bad.md"_qs);
        // Kind "none" creates nothing, so bad.md is missing.
        if (kind == u"file"_qs)
            writeFile(dir, u"bad.md"_qs, bytes);
        else if (kind == u"folder"_qs)
            QVERIFY(QDir().mkdir(badPath));
        else if (kind == u"fifo"_qs)
            QCOMPARE(mkfifo(QFile::encodeName(badPath).constData(), 0600), 0);
        const QUrl bad = QUrl::fromLocalFile(badPath);
        const QUrl good = writeFile(dir, u"good.md"_qs, "ok\n");
        AppNotifications notifications;
        PendingLocalFiles pending;
        AppDelegate delegate(notifications, pending, fakeBookmark);
        QSignalSpy announced(&notifications, &AppNotifications::openLocalFile);
        // A single emission carries the list of every refused file.
        QSignalSpy refused(&delegate, &AppDelegate::filesNotOpened);

        StdoutCapture output;
        delegate.openURLs({bad, good});
        // The bad file does not stop the good one after it from being announced.
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(refused.count(), 1);
        const auto refusals = refused.first().first().value<QList<LocalMarkdownFile::Refusal>>();
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.first().fileName, u"bad.md"_qs);
        QCOMPARE(refusals.first().failure, failure);
        QCOMPARE(fileNames(pending.takeAll()), QStringList{u"good.md"_qs});
        // The log shows sandboxAccess true only for rows where bad.md is a regular file, including
        // the non-UTF-8 and too-large rows. It shows false for a missing path, a folder or a FIFO.
        QVERIFY(
            output.text().contains(u"[AppDelegate] Processing: bad.md, sandboxAccess: %1\n"_qs.arg(
                kind == u"file"_qs ? u"true"_qs : u"false"_qs)));
        QVERIFY(output.text().contains(u"[AppDelegate] ERROR: Cannot read file: "_qs +
                                       bad.toLocalFile() + u"\n"_qs));
    }

    // Without read permission (not testable as root, who reads anyway).
    void aFileWithoutReadPermissionIsNamed()
    {
        // Root can read a file even without read permission, so this case cannot fail for root.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir dir;
        const QUrl locked = writeFile(dir, u"locked.md"_qs, "# x\n");
        // Only the owner's write bit is left set, so the owner cannot open the file for reading.
        QVERIFY(QFile::setPermissions(locked.toLocalFile(), QFileDevice::WriteOwner));
        AppNotifications notifications;
        PendingLocalFiles pending;
        AppDelegate delegate(notifications, pending, fakeBookmark);
        QSignalSpy refused(&delegate, &AppDelegate::filesNotOpened);
        delegate.openURLs({locked});
        // The refusal is checked straight after the call without running events, so it is sent
        // during openURLs itself.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().value<QList<LocalMarkdownFile::Refusal>>().first().failure,
                 LocalMarkdownFile::ReadFailure::permissionDenied);
    }

    void bookmarkFailureSkipsTheFile()
    {
        QTemporaryDir dir;
        const QUrl file = writeFile(dir, u"note.md"_qs, "x");
        AppNotifications notifications;
        PendingLocalFiles pending;
        // The bookmark maker throws an AppError. Its message appears in the ERROR log line and
        // becomes the refusal's detail, and the file is not announced.
        AppDelegate delegate(notifications, pending, [](const QString &) -> QByteArray {
            throw AppError(u"The file cannot be bookmarked."_qs);
        });
        QSignalSpy announced(&notifications, &AppNotifications::openLocalFile);
        QSignalSpy refused(&delegate, &AppDelegate::filesNotOpened);
        StdoutCapture output;
        delegate.openURLs({file});
        QCoreApplication::processEvents();
        QCOMPARE(announced.count(), 0);
        QVERIFY(output.text().contains(
            u"[AppDelegate] ERROR: Bookmark creation failed: The file cannot be bookmarked.\n"_qs));
        QCOMPARE(refused.count(), 1);
        const auto refusal =
            refused.first().first().value<QList<LocalMarkdownFile::Refusal>>().first();
        QCOMPARE(refusal.fileName, u"note.md"_qs);
        QCOMPARE(refusal.detail, u"The file cannot be bookmarked."_qs);
    }

    void requestsWaitWhileNothingObserves()
    {
        QTemporaryDir dir;
        const QUrl file = writeFile(dir, u"later.md"_qs, "# Later\n");
        AppNotifications notifications;
        PendingLocalFiles pending;
        AppDelegate delegate(notifications, pending, fakeBookmark);
        QSignalSpy announced(&notifications, &AppNotifications::openLocalFile);
        // The same URL given twice makes two requests, and both are announced.
        delegate.openURLs({file, file});
        QTRY_COMPARE(announced.count(), 2);

        // The first announcement of a URL that arrives removes every waiting
        // request for it.
        QCOMPARE(pending.removeMatching(file), 2);
        QVERIFY(pending.takeAll().isEmpty());

        // Once the pending list has been emptied, a new open queues a fresh request that holds the
        // file's text.
        delegate.openURLs({file});
        QTRY_COMPARE(announced.count(), 3);
        const QList<LocalFileOpenRequest> taken = pending.takeAll();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken.first().content, u"# Later\n"_qs);
        QVERIFY(pending.takeAll().isEmpty());
    }
};

// The test needs no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(AppDelegateTest)
#include "tst_appdelegate.moc"
