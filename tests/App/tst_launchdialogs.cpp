// qf-test-labels: gui
#include "App/Views/LaunchDialogs.h"
#include "Base/AppLanguage.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Returns the visible top-level widget named launchWaitingNotice as a QProgressDialog, or null
// when none is visible; qobject_cast also yields null if a widget of that name is of another type.
QProgressDialog *notice()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Visibility is checked as well as the name, so a notice that hideWaiting has hidden but
        // not destroyed counts as gone, which is what the check after hideWaiting relies on.
        if (widget->objectName() == QLatin1String("launchWaitingNotice") && widget->isVisible())
            return qobject_cast<QProgressDialog *>(widget);
    }
    return nullptr;
}

// What the message box that `show` opens says; the box is then closed as
// a user pressing OK closes it.
struct BoxTexts
{
    QString text;
    QString informative;
};

// show() is expected not to return until the box is closed, so the closing must be queued before
// calling it. The zero-delay timer fires once the event loop runs while the box is open.
BoxTexts closedBox(const std::function<void()> &show)
{
    BoxTexts seen;
    QTimer::singleShot(0, qApp, [&seen] {
        // Polls until a QMessageBox is the active modal widget, since the timer can fire before
        // the box has appeared.
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // seen is captured by reference. This is sound only because show() has not yet returned
        // when the lambda runs. The texts are copied before accept() closes the box.
        seen = {box->text(), box->informativeText()};
        // Accepting ends the box's loop, so show() returns and closedBox can hand back what was
        // read.
        box->accept();
    });
    show();
    return seen;
}

} // namespace

// The windows of a launch that waits for a running instance speak the
// interface language, and the notice lets the user stop waiting.
class LaunchDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    // Each test sets the language itself, but resetting to Polish after every row keeps an English
    // row from carrying over into whatever runs next.
    void cleanup() { AppLanguage::setCurrent(AppLanguage::Polish); }

    // Each row pairs a language with the notice's opening sentence, the stop button's caption and
    // the main text of the not-answering alert.
    void textsFollowTheLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("notAnswering");
        QTest::newRow("Polish") << false
                                << "qel Folian jest już uruchomiony, ale jeszcze nie odpowiada."
                                << "Przestań czekać"
                                << "qel Folian jest już uruchomiony i nie odpowiada.";
        QTest::newRow("English") << true << "qel Folian is already running but has not answered yet."
                                 << "Stop Waiting"
                                 << "qel Folian is already running and not answering.";
    }
    void textsFollowTheLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, waiting);
        QFETCH(QString, stop);
        QFETCH(QString, notAnswering);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        LaunchDialogs dialogs;
        int stopped = 0;
        // stopped counts how often the stop callback runs; the click below must raise it to
        // exactly 1.
        dialogs.setStopWaiting([&stopped] { ++stopped; });

        dialogs.showWaiting();
        QProgressDialog *shown = notice();
        QVERIFY(shown);
        // Only the start of the label is compared, so the notice may add more after that sentence;
        // on failure the real label is printed.
        QVERIFY2(shown->labelText().startsWith(waiting), qPrintable(shown->labelText()));
        // findChild returns the first QPushButton under the notice, which must be the stop button
        // whose caption is compared next.
        QPushButton *button = shown->findChild<QPushButton *>();
        QVERIFY(button);
        QCOMPARE(button->text(), stop);
        button->click();
        QCOMPARE(stopped, 1);
        // After hiding, notice() must find no visible notice.
        dialogs.hideWaiting();
        QVERIFY(!notice());

        // Only the main text is checked here. The details for each HandedOver value are checked in
        // notAnsweringSaysWhatFollows.
        const BoxTexts alert =
            closedBox([&] { dialogs.showNotAnswering(LaunchPrompts::HandedOver::nothing); });
        QCOMPARE(alert.text, notAnswering);
    }

    // A lock file that cannot be used is named, with why, and the alert
    // says whether the program runs on.
    void lockAlertsNameThePathAndWhy_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("runsOn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("runs on, Polish")
            << false << true << "Nie można użyć pliku blokady notatek."
            << "„/d/qelFolian.sqlite.lock”: w jego miejscu jest folder. qel Folian działa dalej; "
               "drugie uruchomienie przekaże pliki temu oknu, zamiast otwierać notatki obok niego.";
        QTest::newRow("runs on, English")
            << true << true << "The notes' lock file cannot be used."
            << "“/d/qelFolian.sqlite.lock”: a folder is in its place. qel Folian runs on; a second "
               "launch hands its files to this window instead of opening the notes beside it.";
        QTest::newRow("ends, Polish")
            << false << false
            << "Notatki nie zostaną otwarte: nie da się ich zarezerwować dla jednego okna."
            << "Nie można użyć pliku blokady „/d/qelFolian.sqlite.lock”: w jego miejscu jest "
               "folder. Gniazdo, przez które działający program przejmuje pliki, też jest "
               "niedostępne, więc nic nie powstrzymałoby drugiego okna przed zapisywaniem tych "
               "samych notatek. Usuń przyczynę i uruchom program ponownie.";
        QTest::newRow("ends, English")
            << true << false << "The notes are not opened: they cannot be kept to one window."
            << "The lock file “/d/qelFolian.sqlite.lock” cannot be used: a folder is in its place. "
               "The socket through which a running program takes files is not available either, "
               "so nothing would keep a second window from writing the same notes. Remove the "
               "cause and start the program again.";
    }
    void lockAlertsNameThePathAndWhy()
    {
        QFETCH(bool, english);
        QFETCH(bool, runsOn);
        QFETCH(QString, text);
        QFETCH(QString, details);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        // The reason is given in the language being tested because the alert embeds it unchanged.
        // In the English runs-on row it follows the quoted path: "“/d/qelFolian.sqlite.lock”: a
        // folder is in its place."
        const QString reason = english ? QStringLiteral("a folder is in its place")
                                       : QStringLiteral("w jego miejscu jest folder");
        LaunchDialogs dialogs;
        const BoxTexts shown = closedBox([&] {
            // showRunningWithoutLock is called on the class and showUnguarded on the dialogs
            // object, so the object is built for the second branch only.
            if (runsOn)
                LaunchDialogs::showRunningWithoutLock(QStringLiteral("/d/qelFolian.sqlite.lock"),
                                                      reason);
            else
                dialogs.showUnguarded(QStringLiteral("/d/qelFolian.sqlite.lock"), reason);
        });
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.informative, details);
    }

    // Giving up on a running program that does not answer says what it
    // will do with what this launch handed it once it answers again.
    void notAnsweringSaysWhatFollows_data()
    {
        QTest::addColumn<bool>("english");
        // HandedOver is kept as an int column and cast back with
        // LaunchPrompts::HandedOver(handedOver) when the slot runs.
        QTest::addColumn<int>("handedOver");
        QTest::addColumn<QString>("details");
        QTest::newRow("files, Polish")
            << false << int(LaunchPrompts::HandedOver::files)
            << "Pliki zostały mu przekazane: otworzy je, gdy znów zacznie odpowiadać. Drugie "
               "okno na tych samych notatkach nie zostanie otwarte.";
        QTest::newRow("files, English")
            << true << int(LaunchPrompts::HandedOver::files)
            << "The files were handed to it: it opens them as soon as it answers again. A "
               "second window on the same notes is not opened.";
        // windowRequest stands for a launch that handed over no files, only a request to show the
        // window; its text speaks of the window, not of files.
        QTest::newRow("no files, English")
            << true << int(LaunchPrompts::HandedOver::windowRequest)
            << "It shows its window as soon as it answers again. A second window on the same "
               "notes is not opened.";
        // With nothing handed over, the details tell the user to wait or close the running program
        // and try again, instead of saying what it will open.
        QTest::newRow("nothing handed over, Polish")
            << false << int(LaunchPrompts::HandedOver::nothing)
            << "Drugie okno na tych samych notatkach nie zostanie otwarte. Poczekaj, aż "
               "działający program skończy pracę, albo zamknij go, i spróbuj ponownie.";
    }
    void notAnsweringSaysWhatFollows()
    {
        QFETCH(bool, english);
        QFETCH(int, handedOver);
        QFETCH(QString, details);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        LaunchDialogs dialogs;
        const BoxTexts shown = closedBox(
            [&] { dialogs.showNotAnswering(LaunchPrompts::HandedOver(handedOver)); });
        // The Polish and English rows differ in language only; the files and nothing cases each
        // cover one language.
        QCOMPARE(shown.informative, details);
    }

    // A settings file the program cannot use, and a log of the store set
    // aside as the store opened, are named, with what follows.
    void alertsAfterOpeningNameTheFile_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("logSetAside");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("settings, Polish")
            << false << false << "Nie można użyć pliku ustawień."
            << "„/c/settings.ini”: w jego miejscu jest coś innego niż zwykły plik. qel Folian "
               "działa z ustawieniami domyślnymi; zmiany ustawień nie zostaną zapisane.";
        QTest::newRow("settings, English")
            << true << false << "The settings file cannot be used."
            << "“/c/settings.ini”: something other than a regular file is in its place. qel "
               "Folian runs with the default settings; changes to them are not saved.";
        // The set-aside path ends in "-1", and the details must name that path unchanged inside
        // the quotation marks.
        QTest::newRow("log set aside, Polish")
            << false << true << "Notatki otwarto bez dziennika zmian z poprzedniego uruchomienia."
            << "Dziennik należał do innego pliku niż ten, który jest teraz na miejscu notatek (na "
               "przykład przywrócono kopię zapasową po awarii programu), więc nie został do niego "
               "zastosowany. Odłożono go jako „/d/qelFolian.sqlite-wal.set-aside-1”.";
        QTest::newRow("log set aside, English")
            << true << true << "The notes were opened without the change log of the previous run."
            << "The log belonged to another file than the one now in the notes' place (a backup "
               "restored after the program crashed, for instance), so it was not applied to it. "
               "It was set aside as “/d/qelFolian.sqlite-wal.set-aside-1”.";
    }
    void alertsAfterOpeningNameTheFile()
    {
        QFETCH(bool, english);
        QFETCH(bool, logSetAside);
        QFETCH(QString, text);
        QFETCH(QString, details);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        // Only logSetAside is captured. Both branches call static members, so no LaunchDialogs
        // object is built here.
        const BoxTexts shown = closedBox([logSetAside] {
            if (logSetAside)
                LaunchDialogs::showLogSetAside(
                    QStringLiteral("/d/qelFolian.sqlite-wal.set-aside-1"));
            else
                LaunchDialogs::showSettingsNotStored(QStringLiteral("/c/settings.ini"));
        });
        // Both texts are compared, so the main line and the details each have to match the chosen
        // language exactly.
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.informative, details);
    }
};

// QTEST_MAIN creates the application object and runs every private slot. A slot with a matching
// _data slot runs once per row, with cleanup after each.
QTEST_MAIN(LaunchDialogsTest)
#include "tst_launchdialogs.moc"
