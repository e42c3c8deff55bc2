// qf-test-labels: gui
#include "App/Views/MainWindow.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QtTest>

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QApplication::setApplicationDisplayName(QStringLiteral("qel Folian"));
    }

    void showsTheApplicationName()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("qel Folian"));
        QVERIFY(window.minimumWidth() >= 900);
        QVERIFY(window.minimumHeight() >= 600);
    }

    void bundlesTheApplicationIcon()
    {
        QVERIFY(QFile::exists(QStringLiteral(":/icons/qel-folian.svg")));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
