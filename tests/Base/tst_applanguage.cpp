/*
 * Checks that AppLanguage follows the stored app-language setting. Each test makes a
 * TemporarySettings, may store a language through it, then calls AppLanguage's static text
 * builders and compares the result with the expected Polish or English strings. The rows expect
 * Polish for anything but exactly "en". Counted texts are checked for Polish plural forms and
 * English singular and plural forms. A final test checks that a listener on Settings::changed
 * already reads the new language.
 */
#include "Base/AppLanguage.h"
#include "Base/UISize.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

class AppLanguageTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any row, so every test below works under the paths
    // TestEnvironment::isolateStandardPaths sets up.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void storedLanguage_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("english");
        // Nothing is stored at all, and Polish is still expected.
        QTest::newRow("absent") << std::optional<QString>() << false;
        QTest::newRow("pl") << std::optional<QString>(QStringLiteral("pl")) << false;
        QTest::newRow("en") << std::optional<QString>(QStringLiteral("en")) << true;
        // Differs from "en" only in case and still expects Polish, so the match is case-sensitive.
        QTest::newRow("EN") << std::optional<QString>(QStringLiteral("EN")) << false;
        QTest::newRow("de") << std::optional<QString>(QStringLiteral("de")) << false;
        // Unlike "absent", setAppLanguage is called here, but with an empty string, and the result
        // is still Polish.
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    }
    void storedLanguage()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, english);
        // Each row gets its own TemporarySettings, and the "absent" row expects no language left
        // over from an earlier row.
        TemporarySettings temporary;
        // Stores only when the optional holds a value, which keeps "absent" apart from "empty".
        if (stored)
            temporary.settings().setAppLanguage(*stored);
        QCOMPARE(AppLanguage::current(), english ? AppLanguage::English : AppLanguage::Polish);
        // In English pick returns its second argument ("Yes"), otherwise its first ("Tak").
        QCOMPARE(AppLanguage::pick(QStringLiteral("Tak"), QStringLiteral("Yes")),
                 english ? QStringLiteral("Yes") : QStringLiteral("Tak"));
    }

    // Unlike current(), fromRawValue gives no value for "EN" or a null string instead of falling
    // back to Polish.
    void rawValuesAreExact()
    {
        QCOMPARE(AppLanguage::fromRawValue(QStringLiteral("en")), AppLanguage::English);
        QCOMPARE(AppLanguage::fromRawValue(QStringLiteral("pl")), AppLanguage::Polish);
        QVERIFY(!AppLanguage::fromRawValue(QStringLiteral("EN")));
        QVERIFY(!AppLanguage::fromRawValue(QString()));
    }

    // Expected Polish forms: 1 takes the singular; counts whose last digit is 2–4, but not those
    // ending 12–14, take "słowa"/"notatki"; the rest take "słów"/"notatek". For example, 22 ends
    // in 2 and gives "22 słowa", while 112 ends in 12 and gives "112 słów". Negative counts take
    // the last form.
    void polishPlurals_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("notes");
        // Zero takes the many form, not a special case.
        QTest::newRow("0") << 0 << u"0 słów"_qs << u"0 notatek"_qs;
        QTest::newRow("1") << 1 << u"1 słowo"_qs << u"1 notatka"_qs;
        QTest::newRow("2") << 2 << u"2 słowa"_qs << u"2 notatki"_qs;
        QTest::newRow("4") << 4 << u"4 słowa"_qs << u"4 notatki"_qs;
        QTest::newRow("5") << 5 << u"5 słów"_qs << u"5 notatek"_qs;
        QTest::newRow("12") << 12 << u"12 słów"_qs << u"12 notatek"_qs;
        QTest::newRow("13") << 13 << u"13 słów"_qs << u"13 notatek"_qs;
        QTest::newRow("14") << 14 << u"14 słów"_qs << u"14 notatek"_qs;
        QTest::newRow("21") << 21 << u"21 słów"_qs << u"21 notatek"_qs;
        QTest::newRow("22") << 22 << u"22 słowa"_qs << u"22 notatki"_qs;
        QTest::newRow("23") << 23 << u"23 słowa"_qs << u"23 notatki"_qs;
        QTest::newRow("102") << 102 << u"102 słowa"_qs << u"102 notatki"_qs;
        QTest::newRow("112") << 112 << u"112 słów"_qs << u"112 notatek"_qs;
        QTest::newRow("-1") << -1 << u"-1 słów"_qs << u"-1 notatek"_qs;
        QTest::newRow("-2") << -2 << u"-2 słów"_qs << u"-2 notatek"_qs;
    }
    void polishPlurals()
    {
        QFETCH(int, count);
        QFETCH(QString, words);
        QFETCH(QString, notes);
        // No language is stored, so these rows run in the Polish default.
        TemporarySettings temporary;
        QCOMPARE(AppLanguage::wordCountText(count), words);
        QCOMPARE(AppLanguage::noteCountText(count), notes);
    }

    // In English only exactly 1 is singular; 0 and -1 are plural.
    void englishCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("notes");
        QTest::newRow("0") << 0 << u"0 words"_qs << u"0 notes"_qs;
        QTest::newRow("1") << 1 << u"1 word"_qs << u"1 note"_qs;
        QTest::newRow("2") << 2 << u"2 words"_qs << u"2 notes"_qs;
        QTest::newRow("-1") << -1 << u"-1 words"_qs << u"-1 notes"_qs;
    }
    void englishCounts()
    {
        QFETCH(int, count);
        QFETCH(QString, words);
        QFETCH(QString, notes);
        TemporarySettings temporary;
        temporary.settings().setAppLanguage(QStringLiteral("en"));
        QCOMPARE(AppLanguage::wordCountText(count), words);
        QCOMPARE(AppLanguage::noteCountText(count), notes);
    }

    void sharedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // exportTitle(QString()) becomes "Bez tytułu", while a title of two spaces is kept exactly
        // as given, quotes included.
        QTest::newRow("pl") << u"pl"_qs
                            << QStringList{u"Nagłówek 3"_qs,
                                           u"Status synchronizacji: ok"_qs,
                                           u"Eksport \"Bez tytułu\""_qs,
                                           u"Eksport \"  \""_qs,
                                           u"Nowy podfolder w \"Praca\""_qs,
                                           u"Zaimportowano 3 z 5 plików."_qs,
                                           u"1 obrazów osadzonych jako załączniki."_qs,
                                           u"Autozapis co: 30s"_qs,
                                           u"Opróżniaj kosz po 7 dniach"_qs,
                                           u"Rozmiar czcionki: 15px"_qs,
                                           u"Interlinia: 1.6"_qs};
        // The folder name "Praca" passes through untranslated, and English writes
        // "file(s)"/"image(s)" whatever the count.
        QTest::newRow("en") << u"en"_qs
                            << QStringList{u"Heading 3"_qs,
                                           u"Sync status: ok"_qs,
                                           u"Export \"Untitled\""_qs,
                                           u"Export \"  \""_qs,
                                           u"New Subfolder in \"Praca\""_qs,
                                           u"Imported 3 of 5 file(s)."_qs,
                                           u"1 image(s) embedded as attachments."_qs,
                                           u"Auto-save interval: 30s"_qs,
                                           u"Empty trash after 7 days"_qs,
                                           u"Font size: 15px"_qs,
                                           u"Line spacing: 1.6"_qs};
    }
    void sharedTexts()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        TemporarySettings temporary;
        temporary.settings().setAppLanguage(language);
        // The calls must stay in the same order as the strings in both rows, because the lists are
        // compared element by element.
        const QStringList built{AppLanguage::headingTitle(3),
                                AppLanguage::syncStatusText(u"ok"_qs),
                                AppLanguage::exportTitle(QString()),
                                AppLanguage::exportTitle(u"  "_qs),
                                AppLanguage::newSubfolderTitle(u"Praca"_qs),
                                AppLanguage::importSummaryText(3, 5),
                                AppLanguage::embeddedImagesText(1),
                                AppLanguage::autoSaveIntervalText(30),
                                AppLanguage::trashRetentionText(7),
                                AppLanguage::fontSizeText(15),
                                AppLanguage::lineSpacingText(u"1.6"_qs)};
        QCOMPARE(built, texts);
    }

    void argumentsAreNeverInterpreted()
    {
        // No language is stored, hence the Polish "Eksport".
        TemporarySettings temporary;
        // A name that looks like a placeholder must come out unchanged.
        QCOMPARE(AppLanguage::exportTitle(u"%1 i %2"_qs), u"Eksport \"%1 i %2\""_qs);
    }

    void aLiveChangeReachesAListener()
    {
        TemporarySettings temporary;
        QString seen;
        // The connection lives only as long as context, which is destroyed before seen, so the
        // lambda never writes to a dead variable.
        QObject context;
        connect(&temporary.settings(), &Settings::changed, &context, [&](const QString &key) {
            // Reacts only to the language key; other settings changes leave seen untouched.
            if (key == Settings::appLanguageKey)
                seen = UISize::displayName(UISize::Small);
        });
        // Before the change, UISize's names are Polish.
        QCOMPARE(UISize::displayName(UISize::Small), u"Mały"_qs);
        temporary.settings().setAppLanguage(u"en"_qs);
        // Checked with no event processing, so changed must be delivered during setAppLanguage,
        // and the new language must already be readable inside the slot.
        QCOMPARE(seen, u"Small"_qs);
    }
};

// Builds a QCoreApplication only, since nothing here needs widgets.
QTEST_GUILESS_MAIN(AppLanguageTest)
#include "tst_applanguage.moc"
