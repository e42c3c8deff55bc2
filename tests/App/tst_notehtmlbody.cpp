#include "Editor/EditorScreenRules.h"
#include "Export/ExportText.h"
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/MarkdownParserService.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include "Editor/EditorFixture.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QtTest>

// The preview, the exports and the e-mail page build a note's body with
// the same image passes in the same order: their bodies agree image for
// image, except that the e-mail page never reads a local file.
class TestNoteHtmlBody : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void everyCallerBuildsTheSameBody_data();
    void everyCallerBuildsTheSameBody();
};

void TestNoteHtmlBody::everyCallerBuildsTheSameBody_data()
{
    // %1 stands for the stored image's identifier, %2 for the folder of the
    // local files. The last column says whether the body must hold the local
    // file's bytes.
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<bool>("localFileEmbedded");

    QTest::newRow("stored, local and remote images with widths")
        << QStringLiteral("![a](attachment://%1){width=50%}\n\n"
                          "![b](%2/local.png) {width=200px}\n\n"
                          "![c](https://example.com/remote.png){width=25%}\n")
        << true;
    // The stored image goes in first, so a path that holds a reference is
    // no longer the local file's path by the time local files are read.
    QTest::newRow("a local path that names a stored image")
        << QStringLiteral("![a](%2/attachment://%1.png){width=50%}\n") << false;
}

void TestNoteHtmlBody::everyCallerBuildsTheSameBody()
{
    QFETCH(QString, markdown);
    QFETCH(bool, localFileEmbedded);

    EditorFixture f;
    const Note note = f.insertNote(QString());
    const QByteArray storedBytes("\x89PNG stored", 11);
    const Attachment stored =
        AttachmentRepository(f.store.db())
            .insert(note.id, QStringLiteral("s.png"), QStringLiteral("image/png"), storedBytes);
    const QString id = stored.id.toString(QUuid::WithoutBraces).toUpper();

    const QDir folder(f.dir.path());
    const QByteArray localBytes("\x89PNG local", 10);
    QVERIFY(folder.mkpath(QStringLiteral("attachment:")));
    for (const QString &name : {QStringLiteral("local.png"),
                                QStringLiteral("attachment:/") + id + QStringLiteral(".png")}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(localBytes), localBytes.size());
    }
    const QString localURI = HtmlImagePasses::dataUri(QStringLiteral("image/png"), localBytes);
    const QString storedURI = HtmlImagePasses::dataUri(QStringLiteral("image/png"), storedBytes);

    const QString text = markdown.arg(id, folder.path());
    const QString exported = ExportText::embeddedImagesBody(text, &f.store.db());

    QVERIFY(exported.contains(storedURI));
    QCOMPARE(exported.contains(localURI), localFileEmbedded);
    QVERIFY(exported.contains(QStringLiteral("style=\"width:50%;\"")));
    QVERIFY(!exported.contains(QStringLiteral("{width=")));
    QCOMPARE(exported.contains(QStringLiteral("src=\"https://example.com/remote.png\"")),
             text.contains(QStringLiteral("https:")));

    f.model.load(note);
    f.model.contentDidChange(text);
    f.model.renderPreview();
    QCOMPARE(f.model.htmlBody(), exported);

    // The e-mail page leaves every local path as written.
    QString mailed = exported;
    mailed.replace(localURI, folder.filePath(QStringLiteral("local.png")));
    const std::optional<QString> page = EditorScreenRules::emailPage(f.model, Theme::light());
    QVERIFY(page);
    QCOMPARE(*page,
             MarkdownParserService::emailDocument(f.model.currentTitle(), mailed,
                                                  Theme::light().typography));
}

QTEST_GUILESS_MAIN(TestNoteHtmlBody)
#include "tst_notehtmlbody.moc"
