#include "Library/FolderListing.h"
#include "Library/ImportFileReader.h"
#include "Library/ImportImagePass.h"
#include "Library/ImportLockWait.h"
#include "Library/MarkdownImporter.h"
#include "NoteListFixture.h"
#include "Platform/FileSizeLimits.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Store/Text/NoteText.h"
#include "Support/NoteListProbe.h"
#include "Support/OpenedFileNames.h"
#include "Support/OtherStoreWriter.h"
#include "Support/StdoutCapture.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"
#include "Support/TinyDiskNoteList.h"
#include "Support/TinyFileSystem.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

Q_DECLARE_METATYPE(MarkdownImporter::Result)

namespace {

QByteArray png()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture of noise: it does not compress, so its file holds about
// 3 bytes a pixel.
QByteArray noisePng(QRandomGenerator &random, int side)
{
    QImage noise(side, side, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    return bytes;
}

// A clock on which every look takes a millisecond: a slice ends after as
// many looks as it has milliseconds, so it stores a few files and never a
// whole run of hundreds, however fast the machine.
MarkdownImporter::Clock steppingClock()
{
    auto now = std::make_shared<qint64>(0);
    return [now] { return ++*now; };
}

} // namespace

// Importing files and folders over a real store and real files.
class MarkdownImportTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<NoteListFixture> f;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        file.write(bytes);
        return path;
    }

    // A file of the size given that takes no room on disk.
    QString writeSparse(const QString &relative, const QByteArray &head, qint64 size)
    {
        const QString path = write(relative, head);
        if (!QFile::resize(path, size))
            qFatal("cannot grow fixture");
        return path;
    }

    QStringList contents()
    {
        SqliteStatement statement =
            f->store.db().prepare(QStringLiteral("SELECT content FROM NoteEntity ORDER BY rowid"));
        QStringList texts;
        while (statement.step())
            texts.append(statement.columnText(0));
        return texts;
    }

    QList<int> wordCounts()
    {
        SqliteStatement statement = f->store.db().prepare(
            QStringLiteral("SELECT wordCount FROM NoteEntity ORDER BY rowid"));
        QList<int> counts;
        while (statement.step())
            counts.append(statement.columnInt(0));
        return counts;
    }

    int notes()
    {
        SqliteStatement statement =
            f->store.db().prepare(QStringLiteral("SELECT count(*) FROM NoteEntity"));
        return statement.step() ? statement.columnInt(0) : -1;
    }

    MarkdownImporter::Result run(const QStringList &paths)
    {
        QSignalSpy finished(&f->controller.importer(), &MarkdownImporter::finished);
        f->controller.importPaths(paths);
        if (!finished.wait(60000))
            qFatal("import did not finish");
        return finished.first().first().value<MarkdownImporter::Result>();
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        qRegisterMetaType<MarkdownImporter::Result>();
    }
    void init()
    {
        f = std::make_unique<NoteListFixture>();
        f->controller.initialLoad(f->store.db());
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup() { f.reset(); }

    void folderTakesMarkdownFilesOnly()
    {
        write("notes/a.md", "# A\ntext #tag");
        write("notes/b.MARKDOWN", "# B");
        write("notes/sub/c.txt", "C");
        write("notes/d.mkd", "");
        write("notes/e.pdf", "%PDF");
        write("notes/.hidden.md", "# hidden");
        write("notes/.git/x.md", "# hidden folder");
        const MarkdownImporter::Result result = run({m_dir->filePath("notes")});
        QCOMPARE(result.totalFiles, 4);
        QCOMPARE(result.importedFiles, 4);
        QVERIFY(result.skippedFiles.isEmpty());
        QVERIFY(!result.lastImportedNote);
        QCOMPARE(notes(), 4);
        QVERIFY(f->state.selectedNoteID().isNull());
        QCOMPARE(f->prompts.summaries, QStringList{"Zaimportowano 4 z 4 plików."});
        // The tag of the text is linked at once.
        QCOMPARE(NoteRepository(f->store.db()).search(QStringLiteral("text")).first().tags.size(),
                 1);
    }

    // A folder gives the Markdown and text files below it, as the Open
    // dialog takes them.
    void folderTakesFilesByName_data() { OpenedFileNames::addRows(); }
    void folderTakesFilesByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, openDialogOrFolder);
        write(QStringLiteral("notes/") + name, "# Imported");
        const MarkdownImporter::Result result = run({m_dir->filePath("notes")});
        QCOMPARE(result.importedFiles, openDialogOrFolder ? 1 : 0);
        QCOMPARE(notes(), openDialogOrFolder ? 1 : 0);
    }

    // An entry of a folder that is no regular file but bears a Markdown
    // name is named among the skipped files with why, and never opened
    // (opening a FIFO to read would wait for a writer for ever).
    void entriesThatAreNoFilesAreNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        QTest::newRow("FIFO") << "fifo"
                              << "to nie jest zwykły plik"
                              << "it is not a regular file";
        QTest::newRow("link to nothing") << "dangling"
                                         << "nie można go odczytać"
                                         << "it cannot be read";
    }
    void entriesThatAreNoFilesAreNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, polish);
        QFETCH(QString, english);
        write("notes/a.md", "# A");
        const QString entry = m_dir->filePath("notes/f.md");
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(m_dir->filePath("notes/gone.md"), entry));
        const MarkdownImporter::Result result = run({m_dir->filePath("notes")});
        QCOMPARE(result.totalFiles, 2);
        QCOMPARE(result.importedFiles, 1);
        QCOMPARE(notes(), 1);
        QCOMPARE(f->prompts.summaries,
                 QStringList{u"Zaimportowano 1 z 2 plików.\n\nPominięte:\n  • f.md: "_qs + polish});
        f->settings.settings().setAppLanguage(QStringLiteral("en"));
        QCOMPARE(MarkdownImporter::summaryText(result),
                 u"Imported 1 of 2 file(s).\n\nSkipped:\n  • f.md: "_qs + english);
    }

    // A folder whose names cannot be read is named among the skipped files
    // with why; the files of every other folder are imported. The system
    // refuses root nothing, so the listing is refused here by a lister that
    // stands in for the system's (whose own refusal the next test shows).
    void foldersThatCannotBeListedAreNamed_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("errorNumber");
        // Whether the names read before the failure are given.
        QTest::addColumn<bool>("partly");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        QTest::newRow("a subfolder without permission")
            << "notes/private" << EACCES << false << 2
            << "private: brak uprawnień do odczytu folderu"
            << "private: no permission to read the folder";
        QTest::newRow("the chosen folder without permission")
            << "notes" << EPERM << false << 0 << "notes: brak uprawnień do odczytu folderu"
            << "notes: no permission to read the folder";
        QTest::newRow("a subfolder removed meanwhile")
            << "notes/private" << ENOENT << false << 2
            << "private: folder zniknął w trakcie importu"
            << "private: the folder was gone during the import";
        QTest::newRow("a subfolder read in part")
            << "notes/private" << EIO << true << 3
            << u"private: nie można odczytać folderu (%1)"_qs.arg(qt_error_string(EIO))
            << u"private: the folder cannot be read (%1)"_qs.arg(qt_error_string(EIO));
    }
    void foldersThatCannotBeListedAreNamed()
    {
        QFETCH(QString, refused);
        QFETCH(int, errorNumber);
        QFETCH(bool, partly);
        QFETCH(int, imported);
        QFETCH(QString, polish);
        QFETCH(QString, english);
        write("notes/a.md", "# A");
        write("notes/private/b.md", "# B");
        write("notes/open/c.md", "# C");
        const QString refusedPath = QDir::cleanPath(m_dir->filePath(refused));
        f->controller.importer().setFolderLister([&](const QString &folder) {
            if (folder != refusedPath)
                return FolderListing::read(folder);
            FolderListing listing = partly ? FolderListing::read(folder) : FolderListing();
            listing.errorNumber = errorNumber;
            return listing;
        });
        const MarkdownImporter::Result result = run({m_dir->filePath("notes")});
        f->controller.importer().setFolderLister(FolderListing::read);
        // A folder is not a file: the count is of the files found.
        QCOMPARE(result.importedFiles, imported);
        QCOMPARE(result.totalFiles, imported);
        QCOMPARE(notes(), imported);
        QCOMPARE(f->prompts.summaries,
                 QStringList{u"Zaimportowano %1 z %1 plików.\n\nPominięte:\n  • "_qs.arg(imported) +
                             polish});
        f->settings.settings().setAppLanguage(QStringLiteral("en"));
        QCOMPARE(MarkdownImporter::summaryText(result),
                 u"Imported %1 of %1 file(s).\n\nSkipped:\n  • "_qs.arg(imported) + english);
    }

    // The system's own refusal: a folder its owner alone may read, listed
    // by another user (a child process that gives up root first).
    void folderListingTellsWhyItCannotReadAFolder()
    {
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString open = base.filePath(QStringLiteral("open"));
        const QString closed = base.filePath(QStringLiteral("closed"));
        QVERIFY(QDir().mkdir(open) && QDir().mkdir(closed));
        QFile(open + u"/a.md"_qs).open(QIODevice::WriteOnly);
        QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(closed).constData(), 0) == 0);
        const auto listedBy = [](const QString &folder) -> int {
            if (::geteuid() != 0)
                return FolderListing::read(folder).errorNumber;
            const QByteArray path = QFile::encodeName(folder);
            const pid_t child = ::fork();
            if (child == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(255);
                const FolderListing listing = FolderListing::read(QFile::decodeName(path));
                ::_exit(listing.errorNumber == 0 && listing.names.isEmpty()
                            ? 254
                            : std::min(listing.errorNumber, 253));
            }
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
                return -1;
            return WEXITSTATUS(status);
        };
        const int openError = listedBy(open);
        if (openError == 255 || openError == EACCES)
            QSKIP("no other user can reach the temporary folder here");
        QCOMPARE(openError, 0);
        QCOMPARE(listedBy(closed), EACCES);
        QCOMPARE(listedBy(open + u"/a.md"_qs), ENOTDIR);
    }

    void unreadableFilesAreListed()
    {
        f->settings.settings().setAppLanguage(QStringLiteral("en"));
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths.append(
                write(QStringLiteral("bad%1.md").arg(i, 2, 10, QLatin1Char('0')), "\xff\xfe bad"));
        const MarkdownImporter::Result result = run(paths);
        QCOMPARE(result.skippedFiles.size(), 12);
        const QString summary = f->prompts.summaries.first();
        // Each with its reason, as opening it would give.
        QVERIFY2(
            summary.startsWith(QStringLiteral(
                "Imported 0 of 12 file(s).\n\nSkipped:\n  • bad00.md: its text is not in UTF-8\n")),
            qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("  • bad09.md")));
        QVERIFY(!summary.contains(QStringLiteral("bad10.md")));
        QVERIFY(summary.endsWith(QStringLiteral("\n  … and 2 more")));
        f->settings.settings().setAppLanguage(QStringLiteral("pl"));
        QVERIFY(MarkdownImporter::summaryText(result).endsWith(
            QStringLiteral("  • bad09.md: tekst nie jest zapisany w UTF-8\n  … i jeszcze 2")));
    }

    void singleFileWithoutImagesIsSelectedWithoutSummary()
    {
        const QString path = write("one.md", "\n\n  First line  \nrest");
        const MarkdownImporter::Result result = run({path});
        QCOMPARE(result.importedFiles, 1);
        QVERIFY(f->prompts.summaries.isEmpty());
        QCOMPARE(f->state.selectedNote()->title, QStringLiteral("First line"));
        QCOMPARE(*f->state.selectedNote()->sourceFilePath, path);
        QVERIFY(!f->state.selectedNote()->bookmarkData);
    }

    // Under a tag filter every imported note names the tag at its end (once:
    // not when its text names it already), so its first save keeps it,
    // images or not; its word count is its text's.
    void notesImportedUnderATagKeepItThroughEdits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("title");
        QTest::newRow("no line end at the end")
            << QByteArray("# Plan\nrobota") << u"# Plan\nrobota\n\n#inny\n"_qs << u"Plan"_qs;
        QTest::newRow("a line end at the end")
            << QByteArray("# Plan\n- a\n") << u"# Plan\n- a\n\n#inny\n"_qs << u"Plan"_qs;
        QTest::newRow("a blank line at the end")
            << QByteArray("# Plan\n\n") << u"# Plan\n\n#inny\n"_qs << u"Plan"_qs;
        QTest::newRow("line ends of another system")
            << QByteArray("# Plan\r\nrobota\r\n") << u"# Plan\r\nrobota\r\n\r\n#inny\r\n"_qs
            << u"Plan"_qs;
        QTest::newRow("the tag in the text already")
            << QByteArray("# Plan #inny\n") << u"# Plan #inny\n"_qs << u"Plan #inny"_qs;
        QTest::newRow("a nested tag under it in the text")
            << QByteArray("# Plan\n#inny/dom") << u"# Plan\n#inny/dom"_qs << u"Plan"_qs;
        QTest::newRow("the tag only in code")
            << QByteArray("# Plan\n`#inny`\n") << u"# Plan\n`#inny`\n\n#inny\n"_qs << u"Plan"_qs;
        QTest::newRow("an empty file") << QByteArray() << u"#inny\n"_qs << u"Untitled"_qs;
        QTest::newRow("with an image")
            << QByteArray("# Plan\n![a](a.png)\n") << u"# Plan\n![a](attachment://)\n\n#inny\n"_qs
            << u"Plan"_qs;
    }
    void notesImportedUnderATagKeepItThroughEdits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, content);
        QFETCH(QString, title);
        write("a.png", png());
        const QString path = write("n.md", bytes);
        f->state.setSidebarFilter(SidebarFilter::tag(Tag(u"inny"_qs, u"inny"_qs)));
        const MarkdownImporter::Result result = run({path});
        QCOMPARE(result.importedFiles, 1);
        Note note = *NoteRepository(f->store.db()).fetchByID(result.lastImportedNote->id);
        // An attachment's identifier is new at every run.
        QString stored = note.content;
        stored.replace(QRegularExpression(u"attachment://[0-9A-F-]{36}"_qs), u"attachment://"_qs);
        QCOMPARE(stored, content);
        QCOMPARE(note.title, title);
        QCOMPARE(note.wordCount, NoteText::wordCount(note.content));
        QStringList tags;
        for (const Tag &tag : note.tags)
            tags.append(tag.fullPath);
        QVERIFY2(tags.contains(u"inny"_qs), qPrintable(tags.join(u", "_qs)));

        // The user edits its first line: the tag stays.
        note.content.insert(0, u"Nowe "_qs);
        NoteRepository(f->store.db()).update(note);
        tags.clear();
        const Note saved = *NoteRepository(f->store.db()).fetchByID(note.id);
        for (const Tag &tag : saved.tags)
            tags.append(tag.fullPath);
        QVERIFY2(tags.contains(u"inny"_qs), qPrintable(tags.join(u", "_qs)));
    }

    // The same for a folder's many files, and for a file dropped in from
    // outside; without a tag filter nothing is added.
    void onlyATagFilterAddsItsTag()
    {
        write("many/a.md", "# A\n");
        write("many/b.md", "# B #inny\n");
        f->state.setSidebarFilter(SidebarFilter::tag(Tag(u"inny"_qs, u"inny"_qs)));
        run({m_dir->filePath("many")});
        QStringList texts = contents();
        texts.sort();
        QCOMPARE(texts, (QStringList{u"# A\n\n#inny\n"_qs, u"# B #inny\n"_qs}));

        f->state.setSidebarFilter(SidebarFilter::allNotes());
        const QString plain = write("plain.md", "# C\n");
        run({plain});
        QCOMPARE(contents().last(), u"# C\n"_qs);
    }

    // Each reference is imported twice: with the folder above the note
    // chosen, and with the note's file chosen on its own. A folder's files
    // take images from inside that folder only; a chosen file's links may
    // lead anywhere. Either way only a regular file of bounded size whose
    // bytes are an image is taken.
    void imageReferences_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("fromFolder");
        QTest::addColumn<bool>("alone");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("remote") << "https://example.com/a.png" << false << false << "";
        QTest::newRow("attachment") << "attachment://X" << false << false << "";
        QTest::newRow("missing") << "nothere.png" << false << false << "";
        QTest::newRow("sibling folder, escaped") << "../pics/a%20b.png" << true << true << "";
        QTest::newRow("width suffix kept")
            << "../pics/a%20b.png{width=50%}" << true << true << "{width=50%}";
        QTest::newRow("malformed escape used as written")
            << "../pics/a%zz.png" << true << true << "";
        QTest::newRow("escape of a NUL used as written")
            << "../pics/a%00.png" << true << true << "";
        // The system reads a path only up to a NUL: what is checked and
        // what is read must never be two files.
        QTest::newRow("literal NUL leading out")
            << "../../outside.pngNUL/../root/pics/a b.png" << false << false << "";
        QTest::newRow("other control character") << "../pics/tab\t.png" << false << false << "";
        QTest::newRow("outside the chosen folder") << "../../outside.png" << false << true << "";
        QTest::newRow("absolute path outside") << "OUTSIDE" << false << true << "";
        QTest::newRow("escaped dots leading out") << "..%2F..%2Foutside.png" << false << true << "";
        QTest::newRow("symlink leading out") << "../pics/link.png" << false << true << "";
        QTest::newRow("not really an image") << "../pics/key.png" << false << false << "";
        QTest::newRow("FIFO") << "../pics/pipe.png" << false << false << "";
        QTest::newRow("device") << "../pics/zero.png" << false << false << "";
        QTest::newRow("larger than the image bound") << "../pics/huge.png" << false << false << "";
    }
    void imageReferences()
    {
        QFETCH(QString, reference);
        QFETCH(bool, fromFolder);
        QFETCH(bool, alone);
        QFETCH(QString, suffix);
        write("root/pics/a b.png", png());
        write("root/pics/a%zz.png", png());
        write("root/pics/a%00.png", png());
        write("root/pics/tab\t.png", png());
        write("root/pics/key.png", "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n");
        writeSparse("root/pics/huge.png", png(), FileSizeLimits::maxImageFileBytes + 1);
        QCOMPARE(mkfifo(QFile::encodeName(m_dir->filePath("root/pics/pipe.png")).constData(), 0600),
                 0);
        QVERIFY(QFile::link("/dev/zero", m_dir->filePath("root/pics/zero.png")));
        const QString outside = write("outside.png", png());
        QVERIFY(QFile::link(outside, m_dir->filePath("root/pics/link.png")));
        reference.replace(QStringLiteral("OUTSIDE"), outside);
        reference.replace(QStringLiteral("NUL"), QChar(0));
        const QString written = "# T\n![Diagram](" + reference + ")\n";
        const QString note = write("root/notes/n.md", written.toUtf8());

        const MarkdownImporter::Result folder = run({m_dir->filePath("root")});
        QCOMPARE(folder.importedImages, fromFolder ? 1 : 0);
        const MarkdownImporter::Result single = run({note});
        QCOMPARE(single.importedImages, alone ? 1 : 0);

        const QStringList stored = contents();
        QCOMPARE(stored.size(), 2);
        // The word count is the stored text's, link rewritten or not.
        QCOMPARE(wordCounts(),
                 (QList<int>{NoteText::wordCount(stored[0]), NoteText::wordCount(stored[1])}));
        static const QRegularExpression link(
            QStringLiteral("^# T\\n!\\[Diagram\\]\\(attachment://([0-9A-F-]{36})\\)(.*)\\n$"));
        const bool expected[] = {fromFolder, alone};
        for (int i = 0; i < 2; ++i) {
            if (!expected[i]) {
                QCOMPARE(stored[i], written);
                continue;
            }
            const QRegularExpressionMatch match = link.match(stored[i]);
            QVERIFY2(match.hasMatch(), qPrintable(stored[i]));
            QCOMPARE(match.captured(2), suffix);
            const Attachment attachment =
                *AttachmentRepository(f->store.db()).fetch(QUuid::fromString(match.captured(1)));
            QCOMPARE(attachment.mimeType, QStringLiteral("image/png"));
            QCOMPARE(attachment.data, png());
        }
    }

    // Markdown files found in a folder are read only when their real place
    // is inside it: a symlink may lead to any file the user can read.
    void folderLinksLeadingOutAreNotRead()
    {
        write("outside/secret.md", "# Secret\nthe outside secret\n");
        write("notes/real.md", "# Real\n");
        QVERIFY(QFile::link(m_dir->filePath("notes/real.md"), m_dir->filePath("notes/alias.md")));
        QVERIFY(QFile::link("../outside/secret.md", m_dir->filePath("notes/secret.md")));
        QVERIFY(QFile::link("/etc/passwd", m_dir->filePath("notes/passwd.md")));
        QVERIFY(QFile::link("/proc/self/environ", m_dir->filePath("notes/environ.md")));
        // A linked folder is not walked into at all.
        QVERIFY(QFile::link(m_dir->filePath("outside"), m_dir->filePath("notes/linked")));

        const MarkdownImporter::Result result = run({m_dir->filePath("notes")});
        QCOMPARE(result.importedFiles, 2);
        QCOMPARE(result.totalFiles, 5);
        QStringList skipped;
        for (const MarkdownImporter::SkippedFile &file : result.skippedFiles)
            skipped.append(file.name);
        skipped.sort();
        QCOMPARE(skipped, (QStringList{"environ.md", "passwd.md", "secret.md"}));
        QCOMPARE(contents(), (QStringList{"# Real\n", "# Real\n"}));
    }

    // A text file above the bound is refused from its size, unread, and the
    // summary says why; chosen on its own or found in a folder.
    void oversizedTextFilesAreRefusedUnread()
    {
        f->settings.settings().setAppLanguage(QStringLiteral("en"));
        const QString chosen =
            writeSparse("big.md", "# Big\n", FileSizeLimits::maxTextFileBytes + 1);
        writeSparse("folder/huge.txt", "# Huge\n", qint64(2) * 1024 * 1024 * 1024);
        write("folder/small.md", "# Small\n");
        const MarkdownImporter::Result result = run({chosen, m_dir->filePath("folder")});
        QCOMPARE(result.totalFiles, 3);
        QCOMPARE(result.importedFiles, 1);
        QCOMPARE(result.tooLargeFiles, 2);
        QCOMPARE(contents(), QStringList{"# Small\n"});
        QCOMPARE(f->prompts.summaries,
                 QStringList{"Imported 1 of 3 file(s).\n\nSkipped:"
                             "\n  • big.md: the file is larger than 5 MB"
                             "\n  • huge.txt: the file is larger than 5 MB"
                             "\n\nFiles larger than 5 MB are not imported."});

        f->settings.settings().setAppLanguage(QStringLiteral("pl"));
        QCOMPARE(MarkdownImporter::summaryText(result),
                 "Zaimportowano 1 z 3 plików.\n\nPominięte:"
                 "\n  • big.md: plik jest większy niż 5 MB"
                 "\n  • huge.txt: plik jest większy niż 5 MB"
                 "\n\nPliki większe niż 5 MB nie są importowane.");

        // Opening the file from disk refuses it the same way.
        f->prompts.filesToOpen = {chosen};
        emit f->notifications.openMarkdownPreview();
        QCOMPARE(notes(), 1);
        QCOMPARE(f->prompts.notOpened,
                 QStringList{"Nie otwarto:\n  • big.md: plik jest większy niż 5 MB"});
    }

    void reencodingKeepsTheTrueTypeWhenItFails()
    {
        // BMP bytes that do not decode: stored as read, not labelled PNG.
        const QByteArray broken = QByteArray("BM") + QByteArray(40, '\0');
        const std::optional<ImportImagePass::StoredImage> stored =
            ImportImagePass::storedForm(QStringLiteral("x.bmp"), broken);
        if (stored) {
            QVERIFY(stored->mimeType != QStringLiteral("image/png"));
            QCOMPARE(stored->data, broken);
        }
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        const std::optional<ImportImagePass::StoredImage> converted =
            ImportImagePass::storedForm(QStringLiteral("x.BMP"), bmp);
        QVERIFY(converted);
        QCOMPARE(converted->mimeType, QStringLiteral("image/png"));
        QVERIFY(converted->data.startsWith("\x89PNG"));
    }

    void storedFormByExtension_data()
    {
        // PNG bytes under each name: the name picks the type, or a PNG for
        // a re-encoded kind; the short "tif" is not taken.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("png") << "a.png"
                             << "image/png";
        QTest::newRow("jpg, upper case") << "a.JPG"
                                         << "image/jpeg";
        QTest::newRow("webp") << "a.webp"
                              << "image/webp";
        QTest::newRow("tiff re-encoded") << "a.tiff"
                                         << "image/png";
        QTest::newRow("heic re-encoded") << "a.heic"
                                         << "image/png";
        QTest::newRow("tif") << "a.tif"
                             << "";
        QTest::newRow("not an image name") << "a.txt"
                                           << "";
    }

    void storedFormByExtension()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, mimeType);
        const std::optional<ImportImagePass::StoredImage> stored =
            ImportImagePass::storedForm(fileName, png());
        QCOMPARE(stored.has_value(), !mimeType.isEmpty());
        if (stored)
            QCOMPARE(stored->mimeType, mimeType);
    }

    // The store on a full disk refuses the notes: the summary names each
    // file with that cause, in the interface language, and the count text
    // stays as it is.
    void notesTheStoreRefusesAreListedWithTheCause()
    {
        TinyDiskNoteList tiny;
        if (!tiny.disk.isMounted())
            QSKIP("needs the right to mount a small file system");
        TinyFileSystem &disk = tiny.disk;
        TemporarySettings &settings = tiny.settings;
        FakeNoteListPrompts &prompts = tiny.prompts;
        NoteListController &controller = tiny.controller;
        PersistenceController &store = *tiny.store;
        controller.initialLoad(store.viewContext());
        const QString a =
            write(QStringLiteral("a.md"), QByteArray("# A\n") + QByteArray(64 * 1024, 'a'));
        const QString b = write(QStringLiteral("b.md"), "# B\n");
        disk.fill();
        QSignalSpy finished(&controller.importer(), &MarkdownImporter::finished);
        controller.importPaths({a, b});
        QVERIFY(finished.wait(60000));
        QCOMPARE(controller.model().count(), 0);
        QCOMPARE(prompts.summaries.size(), 1);
        QCOMPARE(prompts.summaries.first(),
                 QStringLiteral("Zaimportowano 0 z 2 plików.\n\nPominięte:"
                                "\n  • a.md: baza notatek go nie przyjęła (dysk jest pełny)"
                                "\n  • b.md: baza notatek go nie przyjęła (dysk jest pełny)"));
        settings.settings().setAppLanguage(QStringLiteral("en"));
        const auto result = finished.first().first().value<MarkdownImporter::Result>();
        QCOMPARE(MarkdownImporter::summaryText(result),
                 QStringLiteral("Imported 0 of 2 file(s).\n\nSkipped:"
                                "\n  • a.md: the notes store did not take it (the disk is full)"
                                "\n  • b.md: the notes store did not take it (the disk is full)"));
    }

    // Another program holds the store's write lock from the start: each
    // attempt is refused at once (the wait is set to nothing here) and the
    // window's events go on between attempts, the test's own among them.
    // Released, the import goes on and stores every file once; held past
    // the longest wait, it ends naming every file with the cause; stopped,
    // it ends at once. Either way nothing is half stored.
    void anImportWaitsForAnotherProgramsLock_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("released") << "release";
        QTest::newRow("held past the longest wait") << "hold";
        QTest::newRow("stopped") << "stop";
    }
    void anImportWaitsForAnotherProgramsLock()
    {
        QFETCH(QString, then);
        const QStringList names{u"a.md"_qs, u"b.md"_qs, u"c.md"_qs};
        for (const QString &name : names)
            write(u"locked/"_qs + name, (u"# "_qs + name + u"\ntekst\n"_qs).toUtf8());
        MarkdownImporter &importer = f->controller.importer();
        ImportLockWait::Waits waits;
        waits.attemptMilliseconds = 0;
        waits.firstPauseMilliseconds = 0;
        waits.longestPauseMilliseconds = 0;
        waits.longestMilliseconds = 60000;
        importer.lockWait().setWaits(waits);
        ImportLockWait::Clock::time_point now{};
        importer.lockWait().setClock([&now] { return now; });
        OtherStoreWriter other(f->store.path());
        int refused = 0;
        QObject context;
        connect(&importer, &MarkdownImporter::progress, &context, [&] {
            if (!other.holdsTheLock() || ++refused != 3)
                return;
            if (then == QLatin1String("release"))
                other.release();
            else if (then == QLatin1String("hold"))
                now += std::chrono::milliseconds(waits.longestMilliseconds);
            else
                importer.cancel();
        });
        const MarkdownImporter::Result result = run({m_dir->filePath("locked")});
        importer.lockWait().setWaits({});
        importer.lockWait().setClock([] { return ImportLockWait::Clock::now(); });
        QCOMPARE(refused, 3);
        QCOMPARE(other.holdsTheLock(), then != QLatin1String("release"));
        if (other.holdsTheLock())
            other.release();
        if (then == QLatin1String("release")) {
            QCOMPARE(result.importedFiles, 3);
            QVERIFY(result.skippedFiles.isEmpty());
            QStringList texts = contents();
            texts.sort();
            QCOMPARE(
                texts,
                (QStringList{u"# a.md\ntekst\n"_qs, u"# b.md\ntekst\n"_qs, u"# c.md\ntekst\n"_qs}));
            QCOMPARE(f->prompts.summaries, QStringList{u"Zaimportowano 3 z 3 plików."_qs});
            return;
        }
        QCOMPARE(result.importedFiles, 0);
        QCOMPARE(notes(), 0);
        QCOMPARE(f->controller.model().count(), 0);
        if (then == QLatin1String("stop")) {
            QVERIFY(result.cancelled);
            QCOMPARE(f->prompts.summaries,
                     QStringList{u"Import przerwany: zaimportowano 0 z 3 plików."_qs});
            return;
        }
        QCOMPARE(result.totalFiles, 3);
        QStringList skipped;
        for (const MarkdownImporter::SkippedFile &file : result.skippedFiles) {
            skipped.append(file.name);
            QCOMPARE(file.reason(),
                     u"baza notatek go nie przyjęła (inny program trzyma bazę "
                     u"notatek)"_qs);
        }
        skipped.sort();
        QCOMPARE(skipped, names);
        QCOMPARE(f->prompts.summaries.size(), 1);
        QVERIFY2(f->prompts.summaries.first().startsWith(u"Zaimportowano 0 z 3 plików.\n\n"
                                                         u"Pominięte:\n  • "_qs),
                 qPrintable(f->prompts.summaries.first()));
    }

    // The pauses between attempts grow to the longest; the wait ends once
    // the lock has kept the run out for the longest wait, and begins anew
    // after an attempt that got in.
    void lockWaitPausesGrowUntilTheLongestWait()
    {
        ImportLockWait wait;
        ImportLockWait::Clock::time_point now{};
        wait.setClock([&now] { return now; });
        QList<std::optional<int>> pauses;
        for (int i = 0; i < 5; ++i) {
            pauses.append(wait.refused());
            now += std::chrono::seconds(1);
        }
        QCOMPARE(pauses, (QList<std::optional<int>>{250, 500, 1000, 2000, 2000}));
        now += std::chrono::seconds(24);
        QCOMPARE(wait.refused(), std::optional<int>(2000));
        now += std::chrono::seconds(1);
        QCOMPARE(wait.refused(), std::nullopt);
        QVERIFY(wait.isWaiting());
        wait.gotIn();
        QVERIFY(!wait.isWaiting());
        QCOMPARE(wait.refused(), std::optional<int>(250));
    }

    // With nothing to store, an import under another program's lock never
    // asks for the lock: it ends at once, nothing refused, with the summary
    // the files found call for (none for an empty folder).
    void anImportWithNothingToStoreEndsUnderALock_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QStringList>("summaries");
        QTest::newRow("an empty folder") << false << QStringList();
        QTest::newRow("a folder with a FIFO alone")
            << true
            << QStringList{u"Zaimportowano 0 z 1 plików.\n\nPominięte:\n  • f.md: to nie jest "
                           u"zwykły plik"_qs};
    }
    void anImportWithNothingToStoreEndsUnderALock()
    {
        QFETCH(bool, fifo);
        QFETCH(QStringList, summaries);
        QVERIFY(QDir().mkpath(m_dir->filePath("empty")));
        if (fifo)
            QCOMPARE(mkfifo(QFile::encodeName(m_dir->filePath("empty/f.md")).constData(), 0600), 0);
        MarkdownImporter &importer = f->controller.importer();
        // An attempt refused would wait for ever: the clock stands still.
        importer.lockWait().setClock([] { return ImportLockWait::Clock::time_point{}; });
        OtherStoreWriter other(f->store.path());
        StdoutCapture output;
        QSignalSpy finished(&importer, &MarkdownImporter::finished);
        f->controller.importPaths({m_dir->filePath("empty")});
        const bool ended = finished.wait(20000);
        importer.lockWait().setClock([] { return ImportLockWait::Clock::now(); });
        QVERIFY(ended);
        QVERIFY(other.holdsTheLock());
        QVERIFY2(!output.text().contains(u"locked"_qs), qPrintable(output.text()));
        QCOMPARE(f->prompts.summaries, summaries);
    }

    void failedNoteLeavesNothingBehind()
    {
        write("root/a.png", png());
        const QString path = write("root/n.md", "# T #newtag\n![a](a.png)\n");
        f->store.db().execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF content ON NoteEntity "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        const MarkdownImporter::Result result = run({path});
        QCOMPARE(result.importedFiles, 0);
        QCOMPARE(result.skippedFiles.size(), 1);
        QCOMPARE(result.skippedFiles.first().name, QStringLiteral("n.md"));
        QCOMPARE(result.skippedFiles.first().reason(),
                 QStringLiteral("baza notatek go nie przyjęła (%1)")
                     .arg(StoreFailureReason::text(StoreFailureReason::Cause::other)));
        QCOMPARE(notes(), 0);
        SqliteStatement attachments =
            f->store.db().prepare(QStringLiteral("SELECT count(*) FROM AttachmentEntity"));
        QVERIFY(attachments.step());
        QCOMPARE(attachments.columnInt(0), 0);
    }

    // Whenever the window gets its turn (and so could search), every note
    // stored so far is in the search index, whether the run goes to its
    // end or is stopped; afterwards the store's checkpoints are as before.
    void storedNotesAreIndexedBetweenSlices_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("to the end") << false;
        QTest::newRow("stopped") << true;
    }

    void storedNotesAreIndexedBetweenSlices()
    {
        QFETCH(bool, stopped);
        for (int i = 0; i < 300; ++i)
            write(QStringLiteral("many/%1.md").arg(i),
                  (QStringLiteral("# Notatka %1\nświerk i modrzew\n").arg(i) +
                   QString(3000, QLatin1Char('w')))
                      .toUtf8());
        SqliteConnection &db = f->store.db();
        const auto number = [&](const QString &sql) {
            SqliteStatement statement = db.prepare(sql);
            return statement.step() ? statement.columnInt(0) : -1;
        };
        const int checkpointPages = number(QStringLiteral("PRAGMA wal_autocheckpoint"));
        MarkdownImporter &importer = f->controller.importer();
        importer.setClock(steppingClock());
        int turns = 0;
        QStringList faults;
        connect(&importer, &MarkdownImporter::progress, this, [&] {
            ++turns;
            const int stored = notes();
            if (number(QStringLiteral("SELECT count(*) FROM NoteSearch WHERE indexed = 1")) !=
                    stored ||
                number(QStringLiteral("SELECT count(*) FROM NoteSearchIndex"
                                      " WHERE NoteSearchIndex MATCH '\"modrzew\"'")) != stored)
                faults.append(QStringLiteral("turn %1: %2 notes").arg(turns).arg(stored));
            if (stopped)
                importer.cancel();
        });
        const MarkdownImporter::Result result = run({m_dir->filePath("many")});
        // A run to the end gives the window a turn between its slices.
        QVERIFY(stopped ? turns == 1 : turns > 1);
        QCOMPARE(faults, QStringList());
        QCOMPARE(result.cancelled, stopped);
        QCOMPARE(notes(), result.importedFiles);
        QCOMPARE(NoteRepository(db).search(QStringLiteral("ŚWIERK")).size(), result.importedFiles);
        QCOMPARE(number(QStringLiteral("SELECT count(*) FROM NoteSearchDeferral")), 0);
        QCOMPARE(number(QStringLiteral("PRAGMA wal_autocheckpoint")), checkpointPages);
    }

    // Images are read and thumbnailed ahead of their notes: each is stored
    // with the thumbnail storing it directly would make.
    void imagesReadAheadKeepTheirThumbnails()
    {
        QImage photo(900, 600, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG");
        write("root/pics/photo.jpg", jpeg);
        write("root/pics/small.png", png());
        for (int i = 0; i < 20; ++i)
            write(QStringLiteral("root/n%1.md").arg(i),
                  "# T\n![a](pics/photo.jpg) ![b](pics/small.png) ![c](pics/photo.jpg)\n");
        const MarkdownImporter::Result result = run({m_dir->filePath("root")});
        QCOMPARE(result.importedImages, 60);
        SqliteStatement attachments = f->store.db().prepare(
            QStringLiteral("SELECT data, thumbnailData FROM AttachmentEntity"));
        int checked = 0;
        while (attachments.step()) {
            const std::optional<QByteArray> thumbnail = attachments.columnOptionalBlob(1);
            QVERIFY(thumbnail);
            QCOMPARE(thumbnail, AttachmentRepository::thumbnailFor(attachments.columnBlob(0)));
            ++checked;
        }
        QCOMPARE(checked, 60);
    }

    void filesReadAheadHoldNoMoreThanTheBudget()
    {
        // Pictures of noise do not compress: each file read ahead holds
        // about 200 KB.
        QRandomGenerator random(7);
        qint64 largest = 0;
        for (int i = 0; i < 24; ++i) {
            write(QStringLiteral("held/pics/%1.png").arg(i), noisePng(random, 256));
            const QString note = write(QStringLiteral("held/n%1.md").arg(i),
                                       QStringLiteral("# N\n![p](pics/%1.png)\n").arg(i).toUtf8());
            largest = std::max(largest,
                               ImportFileReader::heldBytes(ImportFileReader::read(
                                   note, m_dir->filePath(QStringLiteral("held")))));
        }
        QVERIFY(largest > 150 * 1024);
        MarkdownImporter &importer = f->controller.importer();
        importer.setReadAheadBytes(1);
        importer.setClock(steppingClock());
        // The window is held up once after a slice, files still to come,
        // until the reading threads have read all they were given.
        QObject holdUp;
        int heldUpAt = -1;
        connect(&importer, &MarkdownImporter::progress, &holdUp, [&heldUpAt, &importer](int done) {
            if (heldUpAt < 0) {
                heldUpAt = done;
                importer.waitForReadAhead();
            }
        });
        const MarkdownImporter::Result result = run({m_dir->filePath(QStringLiteral("held"))});
        QVERIFY2(heldUpAt >= 0 && heldUpAt < 24, qPrintable(QString::number(heldUpAt)));
        importer.setReadAheadBytes(qint64(256) << 20);
        QCOMPARE(result.importedFiles, 24);
        QCOMPARE(result.importedImages, 24);
        // With nothing to spare, only the files under way on the reading
        // threads (four at most) are held at once, never the sixteen the
        // import may read ahead of small notes.
        QVERIFY2(importer.peakReadAheadBytes() <= 4 * largest,
                 qPrintable(QStringLiteral("%1 held, %2 a file")
                                .arg(importer.peakReadAheadBytes())
                                .arg(largest)));
    }

    // One note may show more pictures than the budget holds: those that do
    // not fit are read when the note is stored, one at a time, and every
    // one of them is stored whole, with its thumbnail.
    void imagesOfOneNoteKeepToTheBudget()
    {
        QRandomGenerator random(11);
        QString text = QStringLiteral("# Album\n");
        QList<QByteArray> pictures;
        for (int i = 0; i < 10; ++i) {
            pictures.append(noisePng(random, 256));
            write(QStringLiteral("album/pics/%1.png").arg(i), pictures.last());
            text += QStringLiteral("![p%1](pics/%1.png)\n").arg(i);
        }
        write("album/note.md", text.toUtf8());
        const qint64 picture = pictures.first().size();
        QVERIFY(picture > 150 * 1024);
        MarkdownImporter &importer = f->controller.importer();
        const qint64 budget = 3 * picture;
        importer.setReadAheadBytes(budget);
        const MarkdownImporter::Result result = run({m_dir->filePath("album")});
        importer.setReadAheadBytes(qint64(256) << 20);
        QCOMPARE(result.importedImages, 10);
        // Thumbnails are counted once made, past the reservation: never
        // the ten pictures of the note at once.
        QVERIFY2(importer.peakReadAheadBytes() <= 2 * budget,
                 qPrintable(QStringLiteral("%1 held, budget %2")
                                .arg(importer.peakReadAheadBytes())
                                .arg(budget)));
        SqliteStatement attachments = f->store.db().prepare(
            QStringLiteral("SELECT data, thumbnailData FROM AttachmentEntity"));
        QList<QByteArray> stored;
        while (attachments.step()) {
            stored.append(attachments.columnBlob(0));
            QVERIFY(attachments.columnOptionalBlob(1));
        }
        QCOMPARE(stored.size(), 10);
        for (const QByteArray &bytes : std::as_const(pictures))
            QVERIFY(stored.contains(bytes));
    }

    void cancelKeepsWhatWasImported()
    {
        QStringList paths;
        for (int i = 0; i < 400; ++i)
            paths.append(write(QStringLiteral("many/%1.md").arg(i),
                               QString(3000, QLatin1Char('w')).toUtf8()));
        // Stopped as soon as a slice has stored notes (a slice whose first
        // file was not read in its time stores none), which is never all of
        // them: slices are measured by a clock that decides their size.
        MarkdownImporter &importer = f->controller.importer();
        importer.setClock(steppingClock());
        int doneWhenStopped = -1;
        connect(&importer, &MarkdownImporter::progress, &importer, [&](int done) {
            if (doneWhenStopped < 0 && done > 0) {
                doneWhenStopped = done;
                importer.cancel();
            }
        });
        const MarkdownImporter::Result result = run({m_dir->filePath("many")});
        QVERIFY(result.cancelled);
        QCOMPARE(result.importedFiles, doneWhenStopped);
        QCOMPARE(notes(), result.importedFiles);
        QVERIFY2(result.importedFiles > 0 && result.importedFiles < 400,
                 qPrintable(QString::number(result.importedFiles)));
        // The summary says so, and counts against every file found.
        QCOMPARE(f->prompts.stoppedSummaries, 1);
        QCOMPARE(f->prompts.summaries,
                 QStringList{QStringLiteral("Import przerwany: zaimportowano %1 z 400 plików.")
                                 .arg(result.importedFiles)});
        f->settings.settings().setAppLanguage(QStringLiteral("en"));
        QCOMPARE(MarkdownImporter::summaryText(result),
                 QStringLiteral("Import stopped: imported %1 of 400 file(s).")
                     .arg(result.importedFiles));
    }

    // An import that ends while a query is entered leaves the list showing
    // the query's results, the new notes among them when they match.
    void queryResultsStayAfterAnImport()
    {
        TemporaryStore::newNote(QStringLiteral("Zebra w zoo"), QStringLiteral("# Zebra w zoo"))
            .insert(f->store.db());
        TemporaryStore::newNote(QStringLiteral("Inna"), QStringLiteral("# Inna"))
            .insert(f->store.db());
        f->controller.initialLoad(f->store.db());
        f->state.setSearchQuery(QStringLiteral("zebra"));
        f->controller.searchNow();
        QTRY_COMPARE(f->controller.model().count(), 1);
        write("more/a.md", "# Zebra z importu\n");
        write("more/b.md", "# Koń\n");
        run({m_dir->filePath("more")});
        QTRY_VERIFY(!NoteListProbe::isSearchPending(f->controller));
        QCOMPARE(f->controller.model().count(), 2);
        QStringList titles{f->controller.model().row(0).title, f->controller.model().row(1).title};
        titles.sort();
        QCOMPARE(titles, (QStringList{"Zebra w zoo", "Zebra z importu"}));
    }
};

QTEST_GUILESS_MAIN(MarkdownImportTest)
#include "tst_markdownimport.moc"
