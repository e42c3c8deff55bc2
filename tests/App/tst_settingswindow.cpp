// qf-test-labels: gui
#include "App/Views/SettingsView.h"
#include "App/Views/UISizeCard.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Base/Settings.h"
#include "Base/Views/ScaledFont.h"
#include "Base/Views/Stepper.h"
#include "Platform/Views/AppearancePalette.h"
#include "Rendering/ThemeManager.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Support/InMemorySecretStore.h"
#include "Support/TemporaryThemes.h"
#include "Support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QToolButton>

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each test gets fresh temporary user settings and themes from init. The window is built lazily,
// so a test can write settings before the view reads them or change them while it is open.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private:
    // Recreated in init for every test; it owns the settings file, the interface-size binding and
    // the theme manager's source.
    std::unique_ptr<TemporaryThemes> m_user;
    // The view holds a reference to this manager, so cleanup releases the window first.
    std::unique_ptr<ThemeManager> m_themes;
    InMemorySecretStore m_secrets;
    // Declared after m_secrets, so the store it wraps is constructed before it and destroyed after
    // it.
    KeychainService m_keychain{m_secrets};
    // Null until window() is first called; reset in cleanup so no view outlives its settings.
    std::unique_ptr<SettingsView> m_window;

    // The INI file on disk that storedKeys reads back.
    QString settingsPath() const { return m_user->settingsPath(); }
    Settings &settings() { return m_user->settings(); }

    // Creates and shows the view on first use; any setting written before this call is what the
    // view starts from.
    SettingsView &window()
    {
        if (!m_window) {
            m_window = std::make_unique<SettingsView>(settings(), *m_themes, m_keychain);
            m_window->show();
        }
        return *m_window;
    }

    // Looks a widget up by object name beneath the window, building the window if needed. A
    // missing name stops the whole run through qFatal instead of failing a single check.
    template <typename T>
    T *control(const char *name)
    {
        T *found = window().findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // Reads the settings file through a separate QSettings object, so the result shows what
    // reached the file rather than what the Settings object reports.
    QStringList storedKeys() const
    {
        QSettings stored(settingsPath(), QSettings::IniFormat);
        return stored.allKeys();
    }

    // Card names join a prefix and the size: "large" becomes "uiSizeCard_large".
    UISizeCard *card(const char *raw)
    {
        return control<UISizeCard>(QByteArray("uiSizeCard_").append(raw).constData());
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // Every test starts from new, empty settings and themes.
    void init()
    {
        m_user = std::make_unique<TemporaryThemes>();
        QVERIFY(m_user->isValid());
        m_themes = m_user->makeManager();
        // Ties scaled fonts to this user's interface size, which the caption-size test depends on.
        ScaledFont::followInterfaceSize(m_user->binding());
    }

    // Releases the window before the theme manager it refers to.
    void cleanup()
    {
        m_window.reset();
        m_themes.reset();
    }

    void showsDefaultsWithoutWritingThem()
    {
        SettingsView &w = window();
        QCOMPARE(w.size(), QSize(500, 420));
        QCOMPARE(w.tabCount(), 5);
        // Expected titles in the default language, in tab order.
        const QStringList tabTitles{"Ogólne", "Edytor", "Motywy", "Synchronizacja", "Asystent AI"};
        for (int i = 0; i < tabTitles.size(); ++i)
            QCOMPARE(w.tabTitle(i), tabTitles.at(i));

        QCOMPARE(control<QComboBox>("languagePicker")->currentText(), QStringLiteral("Polski"));
        QCOMPARE(control<QComboBox>("editorModePicker")->currentText(),
                 QStringLiteral("Widok podzielony"));
        QCOMPARE(control<Stepper>("autoSaveStepper")->text(), QStringLiteral("Autozapis co: 5s"));
        QCOMPARE(control<Stepper>("trashRetentionStepper")->text(),
                 QStringLiteral("Opróżniaj kosz po 30 dniach"));
        QVERIFY(card("normal")->isSelected());
        QVERIFY(!card("small")->isSelected());
        QVERIFY(!card("large")->isSelected());
        QCOMPARE(card("large")->text(), QStringLiteral("Duży"));
        QCOMPARE(control<Stepper>("fontSizeStepper")->text(),
                 QStringLiteral("Rozmiar czcionki: 15px"));
        QCOMPARE(control<Stepper>("lineSpacingStepper")->text(), QStringLiteral("Interlinia: 1.6"));
        QVERIFY(control<QCheckBox>("autoCloseBracketsToggle")->isChecked());
        QVERIFY(control<QCheckBox>("spellCheckingToggle")->isChecked());

        // Showing the view must leave the file without any keys.
        QCOMPARE(storedKeys(), QStringList());
    }

    void steppers_data()
    {
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("steps"); // positive: up, negative: down
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");

        const QString trash = QStringLiteral("trashRetentionStepper");
        const QString autoSave = QStringLiteral("autoSaveStepper");
        const QString fontSize = QStringLiteral("fontSizeStepper");
        const QString spacing = QStringLiteral("lineSpacingStepper");
        // The default is 30 days and one step up gives 37, so each step is 7 days.
        QTest::newRow("trash one up") << trash << Settings::trashRetentionDaysKey << QVariant() << 1
                                      << 37.0 << "Opróżniaj kosz po 37 dniach";
        // Twenty steps up from 30 would pass 90; the value stops there.
        QTest::newRow("trash stops at 90") << trash << Settings::trashRetentionDaysKey << QVariant()
                                           << 20 << 90.0 << "Opróżniaj kosz po 90 dniach";
        // Five steps down from 30 would give −5; the value stops at 7.
        QTest::newRow("trash stops at 7") << trash << Settings::trashRetentionDaysKey << QVariant()
                                          << -5 << 7.0 << "Opróżniaj kosz po 7 dniach";
        // A stored 200 lies outside the range; one step up gives 90, not 207.
        QTest::newRow("trash above range steps in")
            << trash << Settings::trashRetentionDaysKey << QVariant(200) << 1 << 90.0
            << "Opróżniaj kosz po 90 dniach";
        // Starting from the default 5, forty steps would give 45; the value stops at 30.
        QTest::newRow("auto-save stops at 30") << autoSave << Settings::autoSaveIntervalKey
                                               << QVariant() << 40 << 30.0 << "Autozapis co: 30s";
        // From a stored 2.5, one step stores 3.5 while the label shows whole seconds, "3s".
        QTest::newRow("auto-save fraction dropped")
            << autoSave << Settings::autoSaveIntervalKey << QVariant(2.5) << 1 << 3.5
            << "Autozapis co: 3s";
        // Ten steps down from 15 would give 5; the value stops at 10.
        QTest::newRow("font size stops at 10")
            << fontSize << Settings::editorFontSizeKey << QVariant() << -10 << 10.0
            << "Rozmiar czcionki: 10px";
        // The default 1.6 plus one step of 0.1.
        QTest::newRow("spacing one up") << spacing << Settings::editorLineSpacingKey << QVariant()
                                        << 1 << 1.6 + 0.1 << "Interlinia: 1.7";
        QTest::newRow("spacing stops at 2.5") << spacing << Settings::editorLineSpacingKey
                                              << QVariant() << 20 << 2.5 << "Interlinia: 2.5";
        QTest::newRow("spacing stops at 1.0") << spacing << Settings::editorLineSpacingKey
                                              << QVariant() << -10 << 1.0 << "Interlinia: 1.0";
    }

    void steppers()
    {
        QFETCH(QString, stepper);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, steps);
        QFETCH(double, value);
        QFETCH(QString, text);
        // Written before control() first builds the window, so the stepper starts from this value.
        if (stored.isValid())
            settings().setValue(key, stored);

        auto *control = this->control<Stepper>(stepper.toLatin1().constData());
        for (int i = 0; i < std::abs(steps); ++i)
            steps > 0 ? control->stepUp() : control->stepDown();

        QCOMPARE(control->text(), text);
        QCOMPARE(settings().value(key).toDouble(), value);
        // Stepping writes only its own key and no other.
        QCOMPARE(storedKeys(), QStringList{key});
    }

    void decimalsIgnoreTheLocale()
    {
        const QLocale previous;
        // The Polish locale uses a comma as its decimal separator, so this shows whether the label
        // depends on the locale.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        settings().setEditorLineSpacing(2.2);
        const QString text = control<Stepper>("lineSpacingStepper")->text();
        // The locale is put back before the comparison, so a failing check cannot leave it changed
        // for later tests.
        QLocale::setDefault(previous);
        QCOMPARE(text, QStringLiteral("Interlinia: 2.2"));
    }

    void interfaceSizeCards()
    {
        // An unknown size value selects none of the three cards.
        settings().setUiSize(QStringLiteral("huge"));
        for (const char *raw : {"small", "normal", "large"})
            QVERIFY(!card(raw)->isSelected());

        // A click both stores the size and moves the selection to the clicked card.
        QTest::mouseClick(card("large"), Qt::LeftButton);
        QCOMPARE(settings().uiSize(), QStringLiteral("large"));
        QVERIFY(card("large")->isSelected());
        QVERIFY(!card("normal")->isSelected());
    }

    void togglesAndPickersWriteTheirKeys()
    {
        // The toggle starts checked, so one click turns spell checking off.
        control<QCheckBox>("spellCheckingToggle")->click();
        QCOMPARE(settings().spellChecking(), false);

        auto *mode = control<QComboBox>("editorModePicker");
        mode->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to reach the
        // view's handler; index 2 stores "preview".
        emit mode->activated(2);
        QCOMPARE(settings().defaultEditorMode(), QStringLiteral("preview"));

        // A value changed elsewhere shows at once.
        settings().setEditorFontSize(20);
        QCOMPARE(control<Stepper>("fontSizeStepper")->text(),
                 QStringLiteral("Rozmiar czcionki: 20px"));
        settings().setDefaultEditorMode(QStringLiteral("editor"));
        QCOMPARE(mode->currentText(), QStringLiteral("Tylko edytor"));
    }

    void textsFollowTheLanguage()
    {
        SettingsView &w = window();
        auto *language = control<QComboBox>("languagePicker");
        language->setCurrentIndex(1);
        // Index 1 of the language picker stores "en".
        emit language->activated(1);
        QCOMPARE(settings().appLanguage(), QStringLiteral("en"));

        // Waits, since the new language may reach the view only through the event loop.
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(w.tabTitle(0), QStringLiteral("General"));
        QCOMPARE(w.tabTitle(4), QStringLiteral("AI Assistant"));
        QCOMPARE(control<Stepper>("autoSaveStepper")->text(),
                 QStringLiteral("Auto-save interval: 5s"));
        QCOMPARE(control<Stepper>("lineSpacingStepper")->text(),
                 QStringLiteral("Line spacing: 1.6"));
        QCOMPARE(control<QComboBox>("editorModePicker")->currentText(),
                 QStringLiteral("Split View"));
        QCOMPARE(card("small")->text(), QStringLiteral("Small"));
        QCOMPARE(control<QCheckBox>("autoCloseBracketsToggle")->text(),
                 QStringLiteral("Auto-close brackets"));
        QCOMPARE(language->currentText(), QStringLiteral("English"));
        const QString syncCaption = control<QLabel>("syncCaption")->text();
        QVERIFY(syncCaption.startsWith(QStringLiteral("Cloud sync")));
        // The sync caption names the default store path.
        QVERIFY(syncCaption.contains(PersistenceController::defaultStorePath()));
    }

    void smallTextsFollowTheInterfaceSize_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("sync caption") << QByteArray("syncCaption");
        QTest::newRow("size card caption") << QByteArray("uiSizeCard_normal");
    }

    void smallTextsFollowTheInterfaceSize()
    {
        QFETCH(QByteArray, name);
        SettingsView &w = window();
        auto *caption = control<QWidget>(name.constData());
        const double normalWindow = w.font().pointSizeF();
        const double normalCaption = caption->font().pointSizeF();
        // Both small texts start smaller than the window's font.
        QVERIFY(normalCaption < normalWindow);

        settings().setUiSize(QStringLiteral("large"));
        const double largeWindow = w.font().pointSizeF();
        QVERIFY(largeWindow > normalWindow);
        // Under the larger size the caption keeps the same ratio to the window font it had under
        // the normal size.
        QCOMPARE(caption->font().pointSizeF() / largeWindow, normalCaption / normalWindow);
    }

    void tabIconsAndCaptionsShowInTheDarkLook()
    {
        // Switches to the dark palette before the window is built.
        AppearancePalette::apply(true);
        SettingsView &w = window();
        const QColor background = w.palette().color(QPalette::Window);
        for (int tab = 0; tab < w.tabCount(); ++tab) {
            // Tab buttons are named settingsTab0 onward, one for each tab.
            auto *button =
                control<QToolButton>(qPrintable(QStringLiteral("settingsTab%1").arg(tab)));
            const QImage icon = button->icon().pixmap(20, 20).toImage();
            int strongest = 0;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    // Only nearly opaque pixels count, so transparent corners and soft edges do
                    // not lower the result.
                    if (icon.pixelColor(x, y).alpha() > 200)
                        strongest =
                            std::max(strongest, qGray(icon.pixel(x, y)) - qGray(background.rgb()));
                }
            }
            // The brightest icon pixel must be more than 120 grey levels above the window
            // background.
            QVERIFY2(strongest > 120,
                     qPrintable(QStringLiteral("tab %1: %2").arg(tab).arg(strongest)));
        }
        auto *caption = control<QLabel>("syncCaption");
        const QColor text = caption->palette().color(caption->foregroundRole());
        // The caption's text colour must be more than 90 grey levels brighter than the background.
        QVERIFY2(qGray(text.rgb()) - qGray(background.rgb()) > 90, qPrintable(text.name()));
        // Puts back the light palette for the tests that follow.
        AppearancePalette::apply(false);
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
