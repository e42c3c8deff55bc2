#include "Base/Settings.h"
#include "Editor/EditorPreview.h"
#include "Editor/PreviewBodyWorker.h"
#include "Rendering/ThemeManager.h"
#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QSemaphore>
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
        QVERIFY(preview.backgroundWorker());
        preview.backgroundWorker()->setAfterEachRender([&] { renderedOne.release(); });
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
};

QTEST_GUILESS_MAIN(EditorPreviewTest)
#include "tst_editorpreview.moc"
