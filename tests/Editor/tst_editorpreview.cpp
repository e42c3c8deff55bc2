#include "Base/Settings.h"
#include "Editor/EditorPreview.h"
#include "Editor/Images/PreviewImageCache.h"
#include "Editor/PreviewBodyWorker.h"
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/ThemeManager.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Support/EditorPreviewProbe.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"
#include "Support/WriteAttempt.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// While typing, the preview's body is rendered off the window's thread and
// shown when it comes back; a body asked for before a newer render, before
// the preview was cleared or before another note was opened is never shown.
class EditorPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void anOlderBodyIsNeverShown_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a render at once")
            << QStringLiteral("render") << QStringList{"At once", "Newest"};
        QTest::newRow("the preview cleared")
            << QStringLiteral("clear") << QStringList{QString(), "Newest"};
        QTest::newRow("another note opened")
            << QStringLiteral("forgetImages") << QStringList{"Newest"};
    }
    void anOlderBodyIsNeverShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, shown);
        QTemporaryDir dir;
        TemporaryStore store;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        ThemeManager themes(dir.filePath(QStringLiteral("Themes")), settings,
                            [] { return false; });
        EditorPreview preview(themes, store.db());
        QStringList bodies;
        // Each body shown, by the heading it holds.
        connect(&preview, &EditorPreview::bodyChanged, this, [&] {
            QString heading;
            for (const char *text : {"Older", "At once", "Newest"}) {
                if (preview.body().contains(text))
                    heading = QString::fromLatin1(text);
            }
            bodies.append(heading);
        });

        // The older body is rendered and on its way back before it is
        // replaced; no event of this thread runs meanwhile, so it arrives
        // only after what replaced it.
        QSemaphore renderedOne;
        QVERIFY(EditorPreviewProbe::backgroundWorker(preview));
        EditorPreviewProbe::backgroundWorker(preview)->setAfterEachRender(
            [&](SqliteConnection &) { renderedOne.release(); });
        preview.renderInBackground(QStringLiteral("# Older"));
        QVERIFY(renderedOne.tryAcquire(1, 60000));
        if (meanwhile == QLatin1String("render"))
            preview.render(QStringLiteral("# At once"));
        else if (meanwhile == QLatin1String("clear"))
            preview.clear();
        else
            preview.forgetImages();
        QVERIFY(!preview.isRendering());
        if (meanwhile == QLatin1String("clear"))
            bodies.append(QString()); // a cleared preview that was empty says nothing
        preview.renderInBackground(QStringLiteral("# Newest"));
        QVERIFY(preview.isRendering());
        QVERIFY(QTest::qWaitFor([&] { return !preview.isRendering(); }, 60000));
        QCOMPARE(bodies, shown);
    }

    // The worker reads stored images through a connection that refuses
    // every write, and finds an image stored after it opened.
    void theWorkerOnlyReadsStoredImages()
    {
        TemporaryStore store;
        PreviewBodyWorker worker(store.db());
        bool readOnly = false;
        int write = -1;
        worker.setAfterEachRender([&](SqliteConnection &connection) {
            readOnly = connection.isReadOnly();
            write = attemptWrite(connection);
        });
        QString body;
        connect(&worker, &PreviewBodyWorker::rendered, this,
                [&](quint64, const QString &rendered) { body = rendered; });
        QSignalSpy answers(&worker, &PreviewBodyWorker::rendered);

        const NoteEntity note = store.insertNote(QStringLiteral("n"));
        const QByteArray bytes("GIF89a-not-really");
        const Attachment image = AttachmentRepository(store.db())
                                     .insert(note.id, QStringLiteral("a.gif"),
                                             QStringLiteral("image/gif"), bytes, std::nullopt);
        worker.render(
            QStringLiteral("![a](attachment://%1)").arg(image.id.toString(QUuid::WithoutBraces)),
            QString());
        QVERIFY(answers.wait(60000));
        QVERIFY2(body.contains(HtmlImagePasses::dataUri(QStringLiteral("image/gif"), bytes)),
                 qPrintable(body));
        QVERIFY(readOnly);
        QCOMPARE(write, SQLITE_READONLY);
        QVERIFY(NoteEntity::fetch(store.db(), note.id));
    }

    // Encoded images are kept from one render to the next, but never more
    // than one page can show: a note of many large pictures would otherwise
    // keep them all. What a render no longer uses makes room again.
    void theImageCacheKeepsNoMoreThanAPage()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray bytes(300, 'x');
        QStringList paths;
        for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.png")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
            paths << file.fileName();
        }
        const QString png = QStringLiteral("image/png");
        const QString uri = HtmlImagePasses::dataUri(png, bytes);
        PreviewImageCache cache(uri.size() + 10);

        cache.beginRender();
        QCOMPARE(cache.localImageURI(paths[0], png), uri);
        QCOMPARE(cache.localImageURI(paths[1], png), uri);
        cache.endRender();
        QCOMPARE(cache.size(), 1);

        // The first picture is dropped only after this render, so the
        // second still finds no room while it is looked up.
        cache.beginRender();
        QCOMPARE(cache.localImageURI(paths[1], png), uri);
        cache.endRender();
        QCOMPARE(cache.size(), 0);

        cache.beginRender();
        QCOMPARE(cache.localImageURI(paths[1], png), uri);
        cache.endRender();
        QCOMPARE(cache.size(), 1);
    }
};

QTEST_GUILESS_MAIN(EditorPreviewTest)
#include "tst_editorpreview.moc"
