// qf-test-labels: gui
#include "Base/AppLanguage.h"
#include "Base/InterfaceBinding.h"
#include "Base/Settings.h"
#include "Base/UISize.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {

// Counts the language changes a window hears of.
class LanguageListener : public QWidget
{
public:
    // Reset by the tests before a change, so only events after that point are counted.
    int changes = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        // Only LanguageChange is counted; every change event still reaches QWidget's handling
        // below.
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

// How Qt's own dialogs label their Cancel button now.
QString qtCancelText()
{
    // Uses Qt's own "QPlatformTheme" context, so the result shows whether a Polish Qt catalogue is
    // installed ("Anuluj") or not ("Cancel").
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

} // namespace

class TestInterfaceBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // A null stored string means nothing is stored, because of the isNull check in the test; "de"
    // is unknown and falls back to Polish, Qt catalogue included.
    void languageFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("nothing stored") << QString() << false << QStringLiteral("Anuluj");
        QTest::newRow("pl") << QStringLiteral("pl") << false << QStringLiteral("Anuluj");
        QTest::newRow("en") << QStringLiteral("en") << true << QStringLiteral("Cancel");
        QTest::newRow("unknown") << QStringLiteral("de") << false << QStringLiteral("Anuluj");
    }

    // Our texts and Qt's own dialogs speak the same language.
    void languageFollowsTheSetting()
    {
        QFETCH(QString, stored);
        QFETCH(bool, english);
        QFETCH(QString, cancel);
        TemporarySettings temporary;
        if (!stored.isNull())
            temporary.settings().setAppLanguage(stored);
        QCOMPARE(AppLanguage::isEnglish(), english);
        // A Qt translation is expected exactly when the language is not English.
        QCOMPARE(temporary.binding().hasQtTranslation(), !english);
        QCOMPARE(qtCancelText(), cancel);
    }

    void windowsHearOfEveryChange()
    {
        TemporarySettings temporary;
        LanguageListener window;
        // Drains events pending from creating the window, so the reset count reflects only the
        // coming change.
        QCoreApplication::processEvents();
        window.changes = 0;

        temporary.settings().setAppLanguage(QStringLiteral("en"));
        // LanguageChange reaches the window through the event loop, so the check waits for it.
        QTRY_VERIFY(window.changes > 0);
        QCOMPARE(qtCancelText(), QStringLiteral("Cancel"));

        window.changes = 0;
        temporary.settings().setAppLanguage(QStringLiteral("pl"));
        QTRY_VERIFY(window.changes > 0);
        QCOMPARE(qtCancelText(), QStringLiteral("Anuluj"));
    }

    void sizeFollowsTheSetting()
    {
        TemporarySettings temporary;
        // The default scale is 1.0, "large" gives 1.2 and one uiSizeChanged, and the unknown
        // "huge" gives 1.0 again.
        QCOMPARE(UISize::currentScale(), 1.0);
        QSignalSpy changed(&temporary.binding(), &InterfaceBinding::uiSizeChanged);
        temporary.settings().setUiSize(QStringLiteral("large"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(UISize::currentScale(), 1.2);
        temporary.settings().setUiSize(QStringLiteral("huge"));
        QCOMPARE(UISize::currentScale(), 1.0);
    }

    void qtTextsStayEnglishWithoutTheirCatalogue()
    {
        // An empty directory serves as the catalogue path, so switching to Polish changes the app
        // language but finds no Qt catalogue.
        QTemporaryDir empty;
        TemporarySettings temporary;
        temporary.settings().setAppLanguage(QStringLiteral("en"));
        InterfaceBinding binding(temporary.settings(), empty.path());
        temporary.settings().setAppLanguage(QStringLiteral("pl"));
        QVERIFY(!AppLanguage::isEnglish());
        QVERIFY(!binding.hasQtTranslation());
    }
};

// Builds a full QApplication, because the tests create widgets.
QTEST_MAIN(TestInterfaceBinding)
#include "tst_interfacebinding.moc"
