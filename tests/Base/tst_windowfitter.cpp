// qf-test-labels: gui
#include "Base/Views/WindowFitter.h"
#include "Support/RealDisplay.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWindow>
#include <QtTest>

// Windows are kept within their screen's available area, title bar
// included, at any scale factor: as a rule on geometry, and on real windows
// as they are shown.
class WindowFitterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void fittedGeometry_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1600, 1000);
        // The frame is 4 px around and a 30 px title bar.
        QTest::newRow("already inside stays")
            << QRect(100, 100, 1200, 800) << screen << QRect(100, 100, 1200, 800);
        QTest::newRow("larger than the screen shrinks to it")
            << QRect(0, 0, 1800, 1200) << screen << QRect(4, 30, 1592, 966);
        QTest::newRow("title bar above the screen comes down")
            << QRect(200, -175, 800, 900) << screen << QRect(200, 30, 800, 900);
        QTest::newRow("off the right edge moves left")
            << QRect(1400, 100, 500, 400) << screen << QRect(1096, 100, 500, 400);
        QTest::newRow("panel at the top is left free")
            << QRect(50, 10, 600, 400) << QRect(0, 32, 1600, 968) << QRect(50, 62, 600, 400);
        QTest::newRow("second screen to the right")
            << QRect(1500, 100, 700, 500) << QRect(1600, 0, 1280, 1024)
            << QRect(1604, 100, 700, 500);
    }
    void fittedGeometry()
    {
        QFETCH(QRect, client);
        QFETCH(QRect, available);
        QTEST(WindowFitter::fitted(client, QMargins(4, 30, 4, 4), available), "expected");
    }

    // A window wider and taller than its screen, with a minimum larger than
    // the screen, opens within the screen and can be made to fit it; one
    // that fits is left as it is.
    void windowsAreFittedAsTheyOpen()
    {
        WindowFitter fitter;
        qApp->installEventFilter(&fitter);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

        QWidget big;
        big.setMinimumSize(available.width() + 100, available.height() + 100);
        big.resize(available.width() + 400, available.height() + 300);
        big.show();
        QVERIFY(big.width() < available.width() && big.height() < available.height());
        QVERIFY(big.minimumWidth() < available.width() && big.minimumHeight() < available.height());

        // A dialog placed by the program (as one centred on a screen), its
        // title bar above the top.
        QDialog placed;
        placed.resize(available.width() / 2, available.height() * 2);
        placed.move(available.x() + 10, available.y() - available.height() / 2);
        placed.show();
        QVERIFY(available.contains(placed.geometry()));

        QWidget small;
        small.resize(available.width() / 3, available.height() / 3);
        small.show();
        QCOMPARE(small.size(), QSize(available.width() / 3, available.height() / 3));
        qApp->removeEventFilter(&fitter);
    }

    // Under a window manager, a window the program placed with its title
    // bar above the screen (as one centred on a screen smaller than it)
    // opens with its whole frame on the screen: before the window is
    // framed, Qt places its client where it is moved to.
    void placedWindowKeepsItsTitleBarOnScreen()
    {
        if (!RealDisplay::isCurrent())
            QSKIP("looks at a real display: run by the test below");
        WindowFitter fitter;
        qApp->installEventFilter(&fitter);
        // The window manager is ready once it frames a window.
        QWidget first;
        first.resize(200, 100);
        first.show();
        QTRY_VERIFY_WITH_TIMEOUT(!first.windowHandle()->frameMargins().isNull(), 30000);
        const QRect available = first.screen()->availableGeometry();

        QWidget tall;
        tall.resize(available.width() / 2, available.height() + 400);
        tall.move(available.x() + 100, available.y() - 200);
        tall.show();
        QTRY_VERIFY(!tall.windowHandle()->frameMargins().isNull());
        const auto describe = [&tall] {
            const QRect frame = tall.frameGeometry();
            return u"frame at %1,%2 %3x%4"_qs.arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height());
        };
        QTRY_VERIFY2(available.contains(tall.frameGeometry()), qPrintable(describe()));
        tall.hide();

        // A dialog is still placed over its parent, not moved to a corner.
        first.setGeometry(available.adjusted(100, 100, -100, -100));
        QDialog dialog(&first);
        dialog.resize(200, 100);
        dialog.show();
        QTRY_VERIFY(!dialog.windowHandle()->frameMargins().isNull());
        QTRY_VERIFY(qAbs(dialog.geometry().center().x() - first.geometry().center().x()) < 20);
        qApp->removeEventFilter(&fitter);
    }
    void placedWindowKeepsItsTitleBarOnScreenUnderAWindowManager()
    {
        if (RealDisplay::isCurrent())
            QSKIP("already on a display: the test above looked at the screen");
        const RealDisplay::Run run = RealDisplay::runTestFunction(
            QStringLiteral("WindowFitterTest"), QStringLiteral("placedWindowKeepsItsTitleBarOnScreen"),
            RealDisplay::Frames::windowManager);
        if (!run.skipReason.isEmpty())
            QSKIP(qPrintable(run.skipReason));
        QVERIFY2(run.passed, run.report.constData());
        QCOMPARE(run.passes, 1);
    }
};

QTEST_MAIN(WindowFitterTest)
#include "tst_windowfitter.moc"
