// qf-test-labels: gui
#include "Rendering/SystemAppearance.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QPalette>
#include <QtTest>

// Stands in for the desktop portal's settings interface on the test's own
// session bus, answering like a portal does (a variant inside a variant).
class FakePortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The value Read hands back. The data rows use 1 for a dark preference, 2 for a light one and
    // 0 for none, where the palette decides.
    uint scheme = 0;
    // Every namespace and key pair asked for, joined with a slash, so the test can check that
    // exactly one lookup was made and which one.
    QStringList asked;

public slots:
    // Exported as a D-Bus method by ExportAllSlots. The scheme is wrapped twice, a variant inside
    // a variant, which is the shape prefersDark has to unwrap.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        asked << nameSpace + QLatin1Char('/') + key;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

class TestSystemAppearance : public QObject
{
    Q_OBJECT

private:
    // Changes only the Window role of the application palette, which is the colour prefersDark
    // falls back on when no portal answers.
    void setWindowColor(const QColor &color)
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, color);
        QApplication::setPalette(palette);
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // A real portal's answer would override the palette, so the test skips when one is registered.
    // A dark grey of 0x20 must read as dark and a near-white of 0xF0 as light.
    void withoutAPortalThePaletteDecides()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() &&
            bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")))
            QSKIP("a desktop portal answers on this session bus");
        setWindowColor(QColor(0x20, 0x20, 0x20));
        QVERIFY(SystemAppearance::prefersDark());
        setWindowColor(QColor(0xF0, 0xF0, 0xF0));
        QVERIFY(!SystemAppearance::prefersDark());
    }

    void thePortalDecidesWhenItHasAPreference_data()
    {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("prefers dark, light palette") << 1u << QColor(Qt::white) << true;
        QTest::newRow("prefers light, dark palette") << 2u << QColor(Qt::black) << false;
        QTest::newRow("no preference, dark palette") << 0u << QColor(Qt::black) << true;
        QTest::newRow("no preference, light palette") << 0u << QColor(Qt::white) << false;
    }

    // The fake object is exported at the portal path before the service name is claimed. If the
    // name is taken, the export is removed before skipping so that it does not leak into later
    // rows.
    void thePortalDecidesWhenItHasAPreference()
    {
        QFETCH(uint, scheme);
        QFETCH(QColor, window);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus (the test script provides one)");
        FakePortalSettings portal;
        portal.scheme = scheme;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots));
        if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
            bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
            QSKIP("another desktop portal owns the name");
        }
        setWindowColor(window);
        const bool dark = SystemAppearance::prefersDark();
        // Both registrations are dropped before the comparisons, because a failing QTEST returns
        // at once and would otherwise leave them on the bus for the next row.
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));

        QTEST(dark, "dark");
        QCOMPARE(portal.asked, QStringList{"org.freedesktop.appearance/color-scheme"});
    }
};

QTEST_MAIN(TestSystemAppearance)
#include "tst_systemappearance.moc"
