// qf-test-labels: gui webengine
#include "Base/Settings.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Rendering/HexColor.h"
#include "Rendering/ThemeManager.h"
#include "Support/RealDisplay.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWindow>
#include <QtTest>

namespace {

// How many pixels of an image stand out from a colour: the rendered text's,
// on the page's own background.
int pixelsUnlike(const QImage &image, const QColor &background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 100)
                ++count;
        }
    }
    return count;
}

// What a real display shows of a window.
QImage onScreen(QWidget *window)
{
    return window->screen()
        ->grabWindow(window->winId(), 0, 0, window->width(), window->height())
        .toImage();
}

// A body whose letters cover well over a thousand pixels once painted.
const QString kLargeLetters = QStringLiteral("<p style=\"font-size: 72px\"><b>MMMM WWWW</b></p>");

} // namespace

class ReaderWindowTest : public QObject
{
    Q_OBJECT

private:
    QString pageText(ReaderWindow *window)
    {
        QString html;
        bool done = false;
        window->page()->toHtml([&](const QString &text) {
            html = text;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 30000))
            return QStringLiteral("<no answer>");
        return html;
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void aSecondShowReusesTheOpenWindow()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        ThemeManager themes(dir.filePath(QStringLiteral("Themes")), settings, [] { return false; });
        ReaderWindowController controller(themes);
        QList<QUrl> opened;
        controller.setExternalOpener([&](const QUrl &url) { opened << url; });

        controller.show(QStringLiteral("<p>first body</p>"), QString());
        ReaderWindow *window = controller.window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Reader"));
        QCOMPARE(window->size(), QSize(800, 900));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(QStringLiteral("first body")), 30000);
        const QRect firstPlace = window->geometry();

        // Open: the same window shows the new body, keeps its title, and the
        // new theme's colours.
        themes.setCurrentTheme(themes.darkTheme());
        controller.show(QStringLiteral("<p>second body</p>"), QStringLiteral("Another note"));
        QCOMPARE(controller.window(), window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Reader"));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(QStringLiteral("second body")), 30000);
        QVERIFY(pageText(window).contains(ThemeManager::css(themes.darkTheme()).left(40)));

        // Clicked links: web addresses go out, others go nowhere, and the
        // page is never replaced.
        QVERIFY(!window->acceptNavigation(QUrl(QStringLiteral("https://example.org")), true, true));
        QVERIFY(!window->acceptNavigation(QUrl(QStringLiteral("file:///etc/passwd")), true, true));
        QVERIFY(
            !window->acceptNavigation(QUrl(QStringLiteral("https://example.org")), false, true));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});

        // Closed: the window hides and its page is no longer served; the
        // next show opens it anew with the new title, size and place, and
        // the new body.
        const QUrl closedPage = window->pageUrl();
        // As the user left it: moved and made smaller.
        window->setGeometry(10, 10, 400, 300);
        // Closed once its system window has them too.
        QTRY_COMPARE(window->geometry(), QRect(10, 10, 400, 300));
        QTRY_COMPARE(window->windowHandle()->geometry(), QRect(10, 10, 400, 300));
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(!PageSchemeHandler::forProfile(window->page()->profile())->holdsPage(closedPage));
        controller.show(QStringLiteral("<p>third body</p>"), QStringLiteral("Third"));
        QCOMPARE(controller.window(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Third"));
        QCOMPARE(window->size(), QSize(800, 900));
        QCOMPARE(window->geometry(), firstPlace);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(QStringLiteral("third body")), 30000);
    }

    // Like other secondary windows on this desktop, Ctrl+W and Esc close
    // it, also while the page has the keys.
    void closesWithTheDesktopsKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
    }
    void closesWithTheDesktopsKeys()
    {
        QFETCH(QKeySequence, keys);
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        ThemeManager themes(dir.filePath(QStringLiteral("Themes")), settings, [] { return false; });
        ReaderWindowController controller(themes);
        controller.show(QStringLiteral("<p>body</p>"), QStringLiteral("Note"));
        const QPointer<ReaderWindow> window = controller.window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(QStringLiteral("body")), 30000);
        window->setFocus();
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keySequence(focused, keys);
        QTRY_VERIFY(!window->isVisible());
    }

    void anOpenWindowFollowsTheTheme()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        ThemeManager themes(dir.filePath(QStringLiteral("Themes")), settings, [] { return false; });
        ReaderWindowController controller(themes);
        controller.show(QStringLiteral("<p>the body</p>"), QStringLiteral("Title"));
        ReaderWindow *window = controller.window();
        QCOMPARE(window->page()->backgroundColor(),
                 HexColor::fromHex(themes.currentTheme().colors.background));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(QStringLiteral("the body")), 30000);

        for (const Theme &theme : {themes.darkTheme(), Theme::sepia()}) {
            themes.setCurrentTheme(theme);
            QCOMPARE(window->page()->backgroundColor(), HexColor::fromHex(theme.colors.background));
            QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(ThemeManager::css(theme).left(60)),
                                     30000);
            QVERIFY(pageText(window).contains(QStringLiteral("the body")));
        }
        QCOMPARE(window->windowTitle(), QStringLiteral("Title"));

        // A closed window shows no page, and a later theme change brings
        // none back.
        window->close();
        themes.setCurrentTheme(themes.lightTheme());
        QVERIFY(!window->isVisible());
        QVERIFY(window->pageUrl().isEmpty());
    }

    // The window kept from an earlier opening shows the note it is opened
    // for, never for a moment the note it showed before it was closed: a
    // page of large black letters, then one that is empty.
    void aReopenedWindowNeverShowsThePreviousNote()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        ThemeManager themes(dir.filePath(QStringLiteral("Themes")), settings, [] { return false; });
        themes.setCurrentTheme(themes.lightTheme());
        const QColor background = HexColor::fromHex(themes.currentTheme().colors.background);
        ReaderWindowController controller(themes);
        controller.show(kLargeLetters, QStringLiteral("First"));
        ReaderWindow *window = controller.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(pixelsUnlike(window->grab().toImage(), background) > 1000, 30000);
        window->close();
        QCoreApplication::processEvents();

        controller.show(QStringLiteral("<p></p>"), QStringLiteral("Second"));
        QCOMPARE(controller.window(), window);
        // Every picture from the moment the window is back until its page
        // has settled: the view's own, and on a real display the screen's.
        QVERIFY(QTest::qWaitFor([&] { return window->isVisible(); }, 30000));
        int pictures = 0;
        while (pictures < 40) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QVERIFY2(pixelsUnlike(window->grab().toImage(), background) < 100,
                     qPrintable(QStringLiteral("picture %1").arg(pictures)));
            if (RealDisplay::isCurrent())
                QVERIFY2(pixelsUnlike(onScreen(window), background) < 100,
                         qPrintable(QStringLiteral("screen %1").arg(pictures)));
            ++pictures;
        }
        QVERIFY(window->pageUrl().isValid());
    }

    void aReopenedWindowNeverShowsThePreviousNoteOnARealDisplay()
    {
        if (RealDisplay::isCurrent())
            QSKIP("already on a display: the test above looked at the screen");
        const RealDisplay::Run run = RealDisplay::runTestFunction(
            QStringLiteral("ReaderWindowTest"),
            QStringLiteral("aReopenedWindowNeverShowsThePreviousNote"));
        if (!run.skipReason.isEmpty())
            QSKIP(qPrintable(run.skipReason));
        QVERIFY2(run.passed, run.report.constData());
        QCOMPARE(run.passes, 1);
    }

    void paintsItsFirstPageOnFirstShow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void paintsItsFirstPageOnFirstShow()
    {
        QFETCH(bool, dark);
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        ThemeManager themes(dir.filePath(QStringLiteral("Themes")), settings, [] { return false; });
        themes.setCurrentTheme(dark ? themes.darkTheme() : themes.lightTheme());
        const QColor background = HexColor::fromHex(themes.currentTheme().colors.background);
        ReaderWindowController controller(themes);
        controller.show(kLargeLetters, QStringLiteral("Reader test"));
        ReaderWindow *window = controller.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The page's text reaches the window's pixels without a resize or a
        // second load: the view's own picture, and on a real display what
        // the screen shows.
        QTRY_VERIFY_WITH_TIMEOUT(pixelsUnlike(window->grab().toImage(), background) > 1000, 30000);
        if (RealDisplay::isCurrent())
            QTRY_VERIFY_WITH_TIMEOUT(pixelsUnlike(onScreen(window), background) > 1000, 15000);
    }

    void paintsItsFirstPageOnARealDisplay()
    {
        if (RealDisplay::isCurrent())
            QSKIP("already on a display: the test above looked at the screen");
        const RealDisplay::Run run = RealDisplay::runTestFunction(
            QStringLiteral("ReaderWindowTest"), QStringLiteral("paintsItsFirstPageOnFirstShow"));
        if (!run.skipReason.isEmpty())
            QSKIP(qPrintable(run.skipReason));
        QVERIFY2(run.passed, run.report.constData());
        QCOMPARE(run.passes, 2);
    }
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ReaderWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readerwindow.moc"
