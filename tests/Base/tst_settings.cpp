/*
 * Tests the Settings store: its defaults with nothing stored, values that survive being read back
 * by a second Settings on the same path, a changed signal only when a visible value changes,
 * clearing and removing keys, unreadable values, and a settings path that holds something other
 * than a regular file. Each test builds its own TemporarySettings or temporary folder, so no
 * stored value carries from one test to the next. Standard paths are isolated once, before any
 * test runs.
 */
#include "Base/Settings.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

class SettingsTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs initTestCase once before the first test function, so every test below runs with
    // the isolated standard paths.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void defaultsWhenNothingIsStored()
    {
        TemporarySettings temporary;
        Settings &settings = temporary.settings();
        QCOMPARE(settings.appLanguage(), QStringLiteral("pl"));
        QCOMPARE(settings.uiSize(), QStringLiteral("normal"));
        QCOMPARE(settings.editorFontSize(), 15.0);
        QCOMPARE(settings.editorLineSpacing(), 1.6);
        QCOMPARE(settings.autoSaveInterval(), 5.0);
        QCOMPARE(settings.trashRetentionDays(), 30);
        QCOMPARE(settings.defaultEditorMode(), QStringLiteral("split"));
        QVERIFY(settings.autoCloseBrackets());
        QVERIFY(settings.spellChecking());
        QVERIFY(settings.selectedThemeID().isEmpty());
        QCOMPARE(settings.aiProvider(), QStringLiteral("claude"));
        QCOMPARE(settings.aiModel(QStringLiteral("claude")),
                 QStringLiteral("claude-sonnet-4-5-20250929"));
        QCOMPARE(settings.aiModel(QStringLiteral("openai")), QStringLiteral("gpt-4o"));
        QCOMPARE(settings.aiModel(QStringLiteral("gemini")), QStringLiteral("gemini-2.0-flash"));
        QVERIFY(settings.updateFeedURL().isEmpty());
        // No placeholder site or support address: the items that need one
        // stay disabled until one is configured.
        QVERIFY(settings.websiteAddress().isEmpty());
        QVERIFY(settings.supportEmail().isEmpty());
        // Reading never writes a default.
        QVERIFY(!QFile::exists(temporary.path()) || !settings.contains(Settings::uiSizeKey));
    }

    void writesPersistAndSurviveAReopen()
    {
        TemporarySettings temporary;
        Settings &settings = temporary.settings();
        settings.setEditorFontSize(18);
        settings.setAutoCloseBrackets(false);
        settings.setTrashRetentionDays(14);
        settings.setAiModel(QStringLiteral("openai"), QStringLiteral("gpt-4.1"));

        // The second object is built while the first is still alive, so each value set above must
        // already be readable from that path.
        Settings reread(temporary.path());
        QCOMPARE(reread.editorFontSize(), 18.0);
        QVERIFY(!reread.autoCloseBrackets());
        QCOMPARE(reread.trashRetentionDays(), 14);
        QCOMPARE(reread.aiModel(QStringLiteral("openai")), QStringLiteral("gpt-4.1"));
        // Only the second provider's model was set, so the third provider still reads its default.
        QCOMPARE(reread.aiModel(QStringLiteral("gemini")), QStringLiteral("gemini-2.0-flash"));
    }

    void changedOnlyOnRealChange()
    {
        TemporarySettings temporary;
        Settings &settings = temporary.settings();
        // The spy keeps one argument list per emission; at(i).at(0) is the key carried by the i-th
        // signal.
        QSignalSpy spy(&settings, &Settings::changed);
        settings.setAppLanguage(QStringLiteral("en"));
        settings.setAppLanguage(QStringLiteral("en"));
        settings.setUiSize(QStringLiteral("large"));
        // Two signals, not three: the repeated language setting matches the stored value and emits
        // nothing.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), Settings::appLanguageKey);
        QCOMPARE(spy.at(1).at(0).toString(), Settings::uiSizeKey);

        // Forgetting a value that equals its default changes nothing visible.
        settings.setSpellChecking(true);
        spy.clear();
        // The stored value equals the default, so removing it leaves the read value unchanged and
        // no signal is expected.
        settings.remove(Settings::spellCheckingKey);
        QCOMPARE(spy.count(), 0);
        // uiSize was "large"; removing it brings the read value back to "normal", which is a
        // visible change and emits once.
        settings.remove(Settings::uiSizeKey);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(settings.uiSize(), QStringLiteral("normal"));
    }

    void clearingTheThemeForgetsIt()
    {
        TemporarySettings temporary;
        Settings &settings = temporary.settings();
        settings.setSelectedThemeID(QStringLiteral("ocean"));
        QCOMPARE(settings.selectedThemeID(), QStringLiteral("ocean"));
        // Setting an empty ID removes the key instead of storing an empty string.
        settings.setSelectedThemeID(QString());
        QVERIFY(!settings.contains(Settings::selectedThemeIDKey));
    }

    void damagedValuesReadAsDefaults()
    {
        TemporarySettings temporary;
        {
            QFile file(temporary.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // None of the values parses as its type: "big" and "soon" are not numbers and "maybe"
            // is not a boolean. The QFile goes out of scope at the closing brace, which closes it
            // before Settings reads the path.
            file.write("[General]\neditorFontSize=big\ntrashRetentionDays=soon\n"
                       "spellChecking=maybe\nuiSize=huge\n");
        }
        Settings settings(temporary.path());
        QCOMPARE(settings.editorFontSize(), 15.0);
        QCOMPARE(settings.trashRetentionDays(), 30);
        QVERIFY(settings.spellChecking());
        // Strings are kept as stored: the callers decide what an unknown value means.
        QCOMPARE(settings.uiSize(), QStringLiteral("huge"));
    }

    // Something other than a file where the settings file belongs is
    // neither read (a FIFO would hold the start for ever) nor written
    // over: the defaults apply, and changes last for the run.
    void aSettingsFileThatIsNoFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << QStringLiteral("fifo");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a link to a FIFO") << QStringLiteral("link");
    }
    void aSettingsFileThatIsNoFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        // In the link case the FIFO is made at "elsewhere" and settings.ini becomes a symbolic
        // link to it; in the FIFO case the FIFO sits at the settings path itself.
        const QString fifo = kind == QLatin1String("link") ? dir.filePath(QStringLiteral("elsewhere"))
                                                           : path;
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(fifo, path));

        Settings settings(path);
        // isStored() is false because the path holds no regular file, yet reads fall back to
        // defaults and writes still take effect for this object.
        QVERIFY(!settings.isStored());
        QCOMPARE(settings.appLanguage(), QStringLiteral("pl"));
        QSignalSpy changed(&settings, &Settings::changed);
        settings.setAppLanguage(QStringLiteral("en"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings.appLanguage(), QStringLiteral("en"));
        // Removing the key still emits, since the value goes back from "en" to the default "pl".
        settings.remove(Settings::appLanguageKey);
        QCOMPARE(settings.appLanguage(), QStringLiteral("pl"));
        QCOMPARE(changed.count(), 2);
        // Nothing was put in its place.
        const QFileInfo after(fifo);
        // For the link case this checks the FIFO the link points to, which must still exist and
        // must still not be a regular file.
        QVERIFY(kind == QLatin1String("folder") ? after.isDir() : !after.isFile() && after.exists());
        // QDir::System is needed to list the FIFO at all. The expected count is 1 for the folder
        // and FIFO cases, and 2 (the link and its target) for the link case, so no extra file was
        // created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                     .size(),
                 kind == QLatin1String("link") ? 2 : 1);
    }
};

// QTEST_GUILESS_MAIN starts a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
