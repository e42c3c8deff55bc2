#include "Library/ImportImagePass.h"
#include "Library/MarkdownImporter.h"
#include "Library/NoteListController.h"
#include "Library/NoteListPrompts.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "Store/Model/AttachmentRepository.h"
#include "Store/Model/NoteRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Support/TemporarySettings.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

namespace {

class ImportPrompts : public NoteListPrompts
{
public:
    QStringList summaries;
    bool confirmDeletePermanently(const QString &) override { return false; }
    UpgradeChoice chooseUpgradeText(const QString &, const QString &) override
    {
        return UpgradeChoice::cancel;
    }
    QStringList chooseFilesToOpen() override { return {}; }
    QStringList chooseImportFiles() override { return {}; }
    QString chooseImportFolder() override { return {}; }
    void showImportSummary(const QString &text) override { summaries.append(text); }
    void revealInFileManager(const QString &) override { }
};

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

} // namespace

// Importing files and folders over a real store and real files.
class MarkdownImportTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<TemporaryStore> m_store;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AppNotifications> m_notifications;
    std::unique_ptr<ImportPrompts> m_prompts;
    std::unique_ptr<NoteListController> m_controller;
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

    int notes()
    {
        SqliteStatement statement =
            m_store->db().prepare(QStringLiteral("SELECT count(*) FROM NoteEntity"));
        return statement.step() ? statement.columnInt(0) : -1;
    }

    MarkdownImporter::Result run(const QStringList &paths)
    {
        QSignalSpy finished(&m_controller->importer(), &MarkdownImporter::finished);
        m_controller->importPaths(paths);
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
        m_settings = std::make_unique<TemporarySettings>();
        m_store = std::make_unique<TemporaryStore>();
        m_state = std::make_unique<AppState>();
        m_notifications = std::make_unique<AppNotifications>();
        m_prompts = std::make_unique<ImportPrompts>();
        m_controller = std::make_unique<NoteListController>(*m_state, *m_notifications, *m_prompts);
        m_controller->initialLoad(m_store->db());
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        m_controller.reset();
        m_store.reset();
        m_settings.reset();
    }

    void folderTakesMarkdownFilesOnly()
    {
        write("notes/a.md", "# A\ntext #tag");
        write("notes/b.MARKDOWN", "# B");
        write("notes/sub/c.txt", "C");
        write("notes/d.mkd", "");
        write("notes/e.pdf", "%PDF");
        write("notes/.hidden.md", "# hidden");
        write("notes/.git/x.md", "# hidden folder");
        QCOMPARE(mkfifo(m_dir->filePath("notes/pipe.md").toLocal8Bit().constData(), 0600), 0);
        const MarkdownImporter::Result result = run({m_dir->filePath("notes")});
        QCOMPARE(result.totalFiles, 4);
        QCOMPARE(result.importedFiles, 4);
        QVERIFY(result.skippedFiles.isEmpty());
        QVERIFY(!result.lastImportedNote);
        QCOMPARE(notes(), 4);
        QVERIFY(m_state->selectedNoteID().isNull());
        QCOMPARE(m_prompts->summaries, QStringList{"Zaimportowano 4 z 4 plików."});
        // The tag of the text is linked at once.
        QCOMPARE(NoteRepository(m_store->db()).search(QStringLiteral("text")).first().tags.size(),
                 1);
    }

    void unreadableFilesAreListed()
    {
        m_settings->settings().setAppLanguage(QStringLiteral("en"));
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths.append(
                write(QStringLiteral("bad%1.md").arg(i, 2, 10, QLatin1Char('0')), "\xff\xfe bad"));
        const MarkdownImporter::Result result = run(paths);
        QCOMPARE(result.skippedFiles.size(), 12);
        const QString summary = m_prompts->summaries.first();
        QVERIFY(summary.startsWith(
            QStringLiteral("Imported 0 of 12 file(s).\n\nSkipped:\n  • bad00.md")));
        QVERIFY(summary.contains(QStringLiteral("  • bad09.md")));
        QVERIFY(!summary.contains(QStringLiteral("bad10.md")));
        QVERIFY(summary.endsWith(QStringLiteral("\n  … and 2 more")));
    }

    void singleFileWithoutImagesIsSelectedWithoutSummary()
    {
        const QString path = write("one.md", "\n\n  First line  \nrest");
        const MarkdownImporter::Result result = run({path});
        QCOMPARE(result.importedFiles, 1);
        QVERIFY(m_prompts->summaries.isEmpty());
        QCOMPARE(m_state->selectedNote()->title, QStringLiteral("First line"));
        QCOMPARE(*m_state->selectedNote()->sourceFilePath, path);
        QVERIFY(!m_state->selectedNote()->bookmarkData);
    }

    void imageReferences_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("remote") << "https://example.com/a.png" << false << "";
        QTest::newRow("attachment") << "attachment://X" << false << "";
        QTest::newRow("missing") << "nothere.png" << false << "";
        QTest::newRow("sibling folder, escaped") << "../pics/a%20b.png" << true << "";
        QTest::newRow("width suffix kept")
            << "../pics/a%20b.png{width=50%}" << true << "{width=50%}";
        QTest::newRow("outside the chosen folder") << "../../outside.png" << false << "";
        QTest::newRow("absolute path outside") << "OUTSIDE" << false << "";
        QTest::newRow("escaped dots leading out") << "..%2F..%2Foutside.png" << false << "";
        QTest::newRow("symlink leading out") << "../pics/link.png" << false << "";
        QTest::newRow("not really an image") << "../pics/key.png" << false << "";
    }
    void imageReferences()
    {
        QFETCH(QString, reference);
        QFETCH(bool, imported);
        QFETCH(QString, suffix);
        write("root/pics/a b.png", png());
        write("root/pics/key.png", "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n");
        const QString outside = write("outside.png", png());
        QVERIFY(QFile::link(outside, m_dir->filePath("root/pics/link.png")));
        reference.replace(QStringLiteral("OUTSIDE"), outside);
        const QString note =
            write("root/notes/n.md", ("# T\n![Diagram](" + reference + ")\n").toUtf8());
        const MarkdownImporter::Result result = run({m_dir->filePath("root")});
        QCOMPARE(result.importedImages, imported ? 1 : 0);
        const Note stored = *NoteRepository(m_store->db()).fetchBySourceFilePath(note);
        if (!imported) {
            QCOMPARE(stored.content, "# T\n![Diagram](" + reference + ")\n");
            return;
        }
        static const QRegularExpression link(
            QStringLiteral("^# T\\n!\\[Diagram\\]\\(attachment://([0-9A-F-]{36})\\)(.*)\\n$"));
        const QRegularExpressionMatch match = link.match(stored.content);
        QVERIFY2(match.hasMatch(), qPrintable(stored.content));
        QCOMPARE(match.captured(2), suffix);
        const Attachment attachment =
            *AttachmentRepository(m_store->db()).fetch(QUuid::fromString(match.captured(1)));
        QCOMPARE(attachment.filename, QStringLiteral("a b.png"));
        QCOMPARE(attachment.mimeType, QStringLiteral("image/png"));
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

    void failedNoteLeavesNothingBehind()
    {
        write("root/a.png", png());
        const QString path = write("root/n.md", "# T #newtag\n![a](a.png)\n");
        m_store->db().execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF content ON NoteEntity "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        const MarkdownImporter::Result result = run({path});
        QCOMPARE(result.importedFiles, 0);
        QCOMPARE(result.skippedFiles, QStringList{"n.md"});
        QCOMPARE(notes(), 0);
        SqliteStatement attachments =
            m_store->db().prepare(QStringLiteral("SELECT count(*) FROM AttachmentEntity"));
        QVERIFY(attachments.step());
        QCOMPARE(attachments.columnInt(0), 0);
    }

    void cancelKeepsWhatWasImported()
    {
        QStringList paths;
        for (int i = 0; i < 400; ++i)
            paths.append(write(QStringLiteral("many/%1.md").arg(i),
                               QString(3000, QLatin1Char('w')).toUtf8()));
        QSignalSpy finished(&m_controller->importer(), &MarkdownImporter::finished);
        QSignalSpy progress(&m_controller->importer(), &MarkdownImporter::progress);
        m_controller->importPaths({m_dir->filePath("many")});
        QVERIFY(progress.wait(60000));
        m_controller->importer().cancel();
        QVERIFY(finished.wait(60000));
        const auto result = finished.first().first().value<MarkdownImporter::Result>();
        QVERIFY(result.cancelled);
        QCOMPARE(notes(), result.importedFiles);
        QVERIFY(result.importedFiles < 400);
    }
};

Q_DECLARE_METATYPE(MarkdownImporter::Result)

QTEST_GUILESS_MAIN(MarkdownImportTest)
#include "tst_markdownimport.moc"
