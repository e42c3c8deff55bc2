/*
 * Qt Test suite for BookmarkManager. makeBookmarkData turns a file path into bytes, and resolve
 * turns those bytes back into a BookmarkAccess on the file's canonical path, printing a stale
 * notice to stdout when the file was replaced. resolve throws BookmarkDataError for a moved or
 * deleted file and for malformed data, and BookmarkError when the target is not a regular file or
 * its path now runs through a link made after the bookmark. Each test function and data row works
 * in a fresh temporary directory created by init and removed by cleanup.
 */
#include "Store/Bookmarks/BookmarkDataError.h"
#include "Store/Bookmarks/BookmarkError.h"
#include "Store/Bookmarks/BookmarkManager.h"

#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <sys/stat.h>

class TestBookmarkManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init();
    // Resetting the pointer deletes the QTemporaryDir, which removes the directory and its
    // contents after each test.
    void cleanup() { m_dir.reset(); }

    void resolvesToTheCanonicalPath();
    void fileReplacedByRenameStillResolves();
    void movedOrDeletedFileIsAnError_data();
    void movedOrDeletedFileIsAnError();
    void nonRegularFileIsRefused_data();
    void nonRegularFileIsRefused();
    void pathThroughANewLinkIsRefused_data();
    void pathThroughANewLinkIsRefused();
    void corruptDataIsRejected_data();
    void corruptDataIsRejected();
    void missingFileCannotBeBookmarked();

private:
    QString writeFile(const QString &name, const QByteArray &content);

    // A unique_ptr lets init create a new directory for every test function and data row.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBookmarkManager::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The name may include a subfolder, which must already exist; a failure calls qFatal and aborts
// the whole run rather than failing one test.
QString TestBookmarkManager::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestBookmarkManager::resolvesToTheCanonicalPath()
{
    // A non-ASCII name exercises path encoding, and the bookmark is made from the link path rather
    // than the target.
    const QString target = writeFile(QStringLiteral("notatka ż.md"), "# hello\n");
    const QString link = m_dir->filePath(QStringLiteral("link.md"));
    QVERIFY(QFile::link(target, link));

    const QByteArray data = BookmarkManager::makeBookmarkData(link);
    StdoutCapture output;
    BookmarkAccess access = BookmarkManager::resolve(data);
    QCOMPARE(output.text(), QString()); // a fresh bookmark is not stale
    QVERIFY(access.isActive());
    // The resolved path is the target's canonical path, not the link's path.
    QCOMPARE(access.path(), QFileInfo(target).canonicalFilePath());

    // Each resolve is an access of its own.
    BookmarkAccess second = BookmarkManager::resolve(data);
    // Stopping the first access leaves the second one active.
    access.stop();
    QVERIFY(!access.isActive());
    QVERIFY(second.isActive());
}

void TestBookmarkManager::fileReplacedByRenameStillResolves()
{
    const QString path = writeFile(QStringLiteral("note.md"), "old\n");
    const QByteArray data = BookmarkManager::makeBookmarkData(path);

    // Another editor saves atomically: a new file renamed over the old one.
    const QString fresh = writeFile(QStringLiteral(".note.md.tmp"), "new\n");
    QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) ==
            0);

    // StdoutCapture collects what resolve prints; the stale notice must match this exact line,
    // with the canonical path.
    StdoutCapture output;
    const BookmarkAccess access = BookmarkManager::resolve(data);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QCOMPARE(output.text(),
             QStringLiteral("[BookmarkManager] Bookmark is stale for: %1\n").arg(canonical));
    QCOMPARE(access.path(), canonical);
    QFile file(access.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The access reaches the renamed-in file, whose content is "new".
    QCOMPARE(file.readAll(), QByteArray("new\n"));
}

void TestBookmarkManager::movedOrDeletedFileIsAnError_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("moved") << true;
    QTest::newRow("deleted") << false;
}

void TestBookmarkManager::movedOrDeletedFileIsAnError()
{
    QFETCH(bool, moved);
    const QString path = writeFile(QStringLiteral("note.md"), "text\n");
    const QByteArray data = BookmarkManager::makeBookmarkData(path);
    // Both a move away and a deletion must end in FileNotFound.
    if (moved)
        QVERIFY(QFile::rename(path, m_dir->filePath(QStringLiteral("elsewhere.md"))));
    else
        QVERIFY(QFile::remove(path));

    // A try/catch is used instead of QVERIFY_THROWS_EXCEPTION so the error's kind and message can
    // be inspected; reaching QFAIL means nothing was thrown.
    try {
        BookmarkManager::resolve(data);
        QFAIL("resolve succeeded for a missing file");
    } catch (const BookmarkDataError &error) {
        QCOMPARE(error.kind(), BookmarkDataError::FileNotFound);
        // The message ends with the canonical path that was recorded when the bookmark was made.
        QVERIFY(error.message().endsWith(QFileInfo(m_dir->path()).canonicalFilePath() +
                                         QStringLiteral("/note.md")));
    }
}

void TestBookmarkManager::nonRegularFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << QStringLiteral("directory");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("regular file turned into a directory") << QStringLiteral("replaced");
}

void TestBookmarkManager::nonRegularFileIsRefused()
{
    QFETCH(QString, kind);
    const QString path = m_dir->filePath(QStringLiteral("thing.md"));
    QByteArray data;
    // Bookmarks of a directory and of a FIFO are made without error; the refusal only happens at
    // resolve.
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
        data = BookmarkManager::makeBookmarkData(path);
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        data = BookmarkManager::makeBookmarkData(path);
    } else {
        // In the third case the bookmark is taken of a regular file, which is then swapped for a
        // directory of the same name.
        writeFile(QStringLiteral("thing.md"), "x");
        data = BookmarkManager::makeBookmarkData(path);
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    }

    try {
        BookmarkManager::resolve(data);
        QFAIL("access started on a file that is not a regular file");
    } catch (const BookmarkError &error) {
        // There are no links here, so the canonical path computed after the swap is the recorded
        // path.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        QCOMPARE(error.path(), canonical);
        QCOMPARE(error.message(), QStringLiteral("Cannot access file: ") + canonical);
    }
}

void TestBookmarkManager::pathThroughANewLinkIsRefused_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file replaced by a link to another file") << false;
    QTest::newRow("folder replaced by a link to another folder") << true;
}

void TestBookmarkManager::pathThroughANewLinkIsRefused()
{
    QFETCH(bool, folder);
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("notes"))));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("private"))));
    const QString path = writeFile(QStringLiteral("notes/note.md"), "mine\n");
    writeFile(QStringLiteral("private/note.md"), "secret\n");
    // This is taken before the swap, because afterwards canonicalFilePath would lead into private.
    const QString recorded = QFileInfo(path).canonicalFilePath();
    const QByteArray data = BookmarkManager::makeBookmarkData(path);
    // The swap replaces either the parent folder or the file itself with a link into private,
    // whose note.md has different content.
    if (folder) {
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("notes"))).removeRecursively());
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("private")),
                            m_dir->filePath(QStringLiteral("notes"))));
    } else {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("private/note.md")), path));
    }

    try {
        BookmarkManager::resolve(data);
        QFAIL("a bookmark resolved through a link made after it");
    } catch (const BookmarkError &error) {
        // The error reports the path as recorded, not where the new link now leads.
        QCOMPARE(error.path(), recorded);
        QCOMPARE(error.message(), QStringLiteral("Cannot access file: ") + recorded);
    }
}

void TestBookmarkManager::corruptDataIsRejected_data()
{
    QTest::addColumn<QByteArray>("mutation");
    QTest::newRow("empty") << QByteArray("empty");
    QTest::newRow("not a bookmark") << QByteArray("text");
    QTest::newRow("truncated") << QByteArray("truncate");
    QTest::newRow("trailing byte") << QByteArray("append");
    QTest::newRow("other marker") << QByteArray("marker");
    QTest::newRow("other version") << QByteArray("version");
    QTest::newRow("oversized") << QByteArray("oversize");
    QTest::newRow("invalid UTF-8 path") << QByteArray("utf8");
}

void TestBookmarkManager::corruptDataIsRejected()
{
    QFETCH(QByteArray, mutation);
    const QString path = writeFile(QStringLiteral("note.md"), "text\n");
    QByteArray data = BookmarkManager::makeBookmarkData(path);

    // Each row breaks one aspect of valid data: it empties it, replaces it with the raw path
    // bytes, drops or adds a final byte, flips one bit of the first byte, raises the byte at index
    // 5, appends maxDataSize bytes, or sets the last byte to 0xFF, which never occurs in valid
    // UTF-8.
    if (mutation == "empty")
        data.clear();
    else if (mutation == "text")
        data = QFile::encodeName(path);
    else if (mutation == "truncate")
        data.chop(1);
    else if (mutation == "append")
        data.append('\0');
    else if (mutation == "marker")
        data[0] = char(data[0] ^ 0x20);
    else if (mutation == "version")
        data[5] = char(data[5] + 1);
    else if (mutation == "oversize")
        data.append(QByteArray(BookmarkManager::maxDataSize, 'a'));
    else if (mutation == "utf8")
        data[data.size() - 1] = char(0xFF);

    // Every mutation must fail as BookmarkDataError, not as BookmarkError or by succeeding.
    QVERIFY_THROWS_EXCEPTION(BookmarkDataError, BookmarkManager::resolve(data));
}

void TestBookmarkManager::missingFileCannotBeBookmarked()
{
    // A path that does not exist cannot be bookmarked; the failure comes at creation, not at
    // resolve.
    QVERIFY_THROWS_EXCEPTION(
        BookmarkDataError,
        BookmarkManager::makeBookmarkData(m_dir->filePath(QStringLiteral("none.md"))));
}

// Generates a main() without a GUI application; the moc include is needed for the Q_OBJECT class
// in this file.
QTEST_GUILESS_MAIN(TestBookmarkManager)
#include "tst_bookmarkmanager.moc"
