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

namespace {

QProgressDialog *notice()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("launchWaitingNotice") && widget->isVisible())
            return qobject_cast<QProgressDialog *>(widget);
    }
    return nullptr;
}

} // namespace

// The windows of a launch that waits for a running instance speak the
// interface language, and the notice lets the user stop waiting.
class LaunchDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void cleanup() { AppLanguage::setCurrent(AppLanguage::Polish); }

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
        dialogs.setStopWaiting([&stopped] { ++stopped; });

        dialogs.showWaiting();
        QProgressDialog *shown = notice();
        QVERIFY(shown);
        QVERIFY2(shown->labelText().startsWith(waiting), qPrintable(shown->labelText()));
        QPushButton *button = shown->findChild<QPushButton *>();
        QVERIFY(button);
        QCOMPARE(button->text(), stop);
        button->click();
        QCOMPARE(stopped, 1);
        dialogs.hideWaiting();
        QVERIFY(!notice());

        QString alert;
        QTimer::singleShot(0, this, [&alert] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            alert = box->text();
            box->accept();
        });
        dialogs.showNotAnswering();
        QCOMPARE(alert, notAnswering);
    }
};

QTEST_MAIN(LaunchDialogsTest)
#include "tst_launchdialogs.moc"
