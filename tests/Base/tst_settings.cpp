#include "Base/Settings.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

class SettingsTest : public QObject
{
    Q_OBJECT
private slots:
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

        Settings reread(temporary.path());
        QCOMPARE(reread.editorFontSize(), 18.0);
        QVERIFY(!reread.autoCloseBrackets());
        QCOMPARE(reread.trashRetentionDays(), 14);
        QCOMPARE(reread.aiModel(QStringLiteral("openai")), QStringLiteral("gpt-4.1"));
        QCOMPARE(reread.aiModel(QStringLiteral("gemini")), QStringLiteral("gemini-2.0-flash"));
    }

    void changedOnlyOnRealChange()
    {
        TemporarySettings temporary;
        Settings &settings = temporary.settings();
        QSignalSpy spy(&settings, &Settings::changed);
        settings.setAppLanguage(QStringLiteral("en"));
        settings.setAppLanguage(QStringLiteral("en"));
        settings.setUiSize(QStringLiteral("large"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), Settings::appLanguageKey);
        QCOMPARE(spy.at(1).at(0).toString(), Settings::uiSizeKey);

        // Forgetting a value that equals its default changes nothing visible.
        settings.setSpellChecking(true);
        spy.clear();
        settings.remove(Settings::spellCheckingKey);
        QCOMPARE(spy.count(), 0);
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
        settings.setSelectedThemeID(QString());
        QVERIFY(!settings.contains(Settings::selectedThemeIDKey));
    }

    void damagedValuesReadAsDefaults()
    {
        TemporarySettings temporary;
        {
            QFile file(temporary.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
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
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
