// qf-test-labels: gui
#include "App/Views/WindowDestroyWatch.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QtTest>

#include <xcb/xproto.h>

#include <cstring>

// Another program destroying the main window on the display reaches the
// program as the event the display server sends: only that event, for
// that window while it is shown, closes it.
class WindowDestroyWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void onlyTheShownWindowsDestructionCounts_data()
    {
        QTest::addColumn<int>("responseType");
        QTest::addColumn<bool>("thisWindow");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("heard");
        QTest::newRow("destroyed") << int(XCB_DESTROY_NOTIFY) << true << true << true;
        QTest::newRow("destroyed, as sent by a client")
            << int(XCB_DESTROY_NOTIFY | 0x80) << true << true << true;
        QTest::newRow("another window destroyed")
            << int(XCB_DESTROY_NOTIFY) << false << true << false;
        QTest::newRow("unmapped only") << int(XCB_UNMAP_NOTIFY) << true << true << false;
        QTest::newRow("destroyed while hidden")
            << int(XCB_DESTROY_NOTIFY) << true << false << false;
    }
    void onlyTheShownWindowsDestructionCounts()
    {
        QFETCH(int, responseType);
        QFETCH(bool, thisWindow);
        QFETCH(bool, shown);
        QFETCH(bool, heard);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const WId id = window.internalWinId();
        if (!shown)
            window.hide();
        int closed = 0;
        WindowDestroyWatch watch(window, [&closed] { ++closed; });

        xcb_destroy_notify_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = quint8(responseType);
        event.event = xcb_window_t(id);
        event.window = thisWindow ? xcb_window_t(id) : xcb_window_t(id + 1);
        QVERIFY(!watch.nativeEventFilter("xcb_generic_event_t", &event, nullptr));
        // Told a turn later, once Qt is done with the event.
        QCOMPARE(closed, 0);
        QCoreApplication::processEvents();
        QCOMPARE(closed, heard ? 1 : 0);
    }
};

QTEST_MAIN(WindowDestroyWatchTest)
#include "tst_windowdestroywatch.moc"
