// qf-test-labels: gui webengine
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/PreviewPage.h"
#include "Preview/PreviewViewCoordinator.h"
#include "Preview/Views/PreviewView.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/HexColor.h"
#include "Rendering/ThemeManager.h"
#include "Support/PreviewViewCoordinatorProbe.h"
#include "Support/RealDisplay.h"
#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QScreen>
#include <QTcpServer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QtTest>

namespace {

constexpr int kLoadTimeout = 30000;

QVariant evaluate(PreviewView &view, const QString &script)
{
    QVariant result;
    bool done = false;
    view.webView()->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("<no answer>");
    return result;
}

// The addresses of the loads the page stopped: a navigation the page
// refuses ends as a stopped load of the address it would have gone to.
class RefusedLoads
{
public:
    explicit RefusedLoads(QWebEnginePage *page)
    {
        QObject::connect(page, &QWebEnginePage::loadingChanged, page,
                         [this](const QWebEngineLoadingInfo &info) {
                             if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
                                 urls.append(info.url());
                         });
    }
    QList<QUrl> urls;
};

QString tallBody()
{
    QString body;
    for (int i = 0; i < 400; ++i)
        body += QStringLiteral("<p>Line %1</p>\n").arg(i);
    return body;
}

PreviewViewFields fields(const QString &body, double scroll = 0.0,
                         ScrollSource source = ScrollSource::none)
{
    PreviewViewFields f;
    f.bodyHTML = body;
    f.html = PreviewPage::build(QStringLiteral("body { font-size: 16px; }"), body);
    f.scrollPercent = scroll;
    f.scrollSource = source;
    return f;
}

// How many pixels of an image are nearly black: the rendered text's, on
// the white page of paintedPage().
int textPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 64)
                ++count;
        }
    }
    return count;
}

// Large black letters on a white page.
PreviewViewFields paintedPage()
{
    PreviewViewFields f;
    f.html = PreviewPage::build(
        QStringLiteral("body { background: #ffffff; color: #000000; font-size: 72px; }"),
        QStringLiteral("<p><b>MMMM WWWW</b></p>"));
    return f;
}

} // namespace

class PreviewWebEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void loadsAPageAboveTwoMegabytesAndUpdatesItsBody()
    {
        // A data address of about 2.4 MB, as an embedded image makes it.
        const QString image =
            QStringLiteral("<p><img id=\"big\" alt=\"big\" src=\"data:image/png;base64,%1\"></p>")
                .arg(QString(2400000, QLatin1Char('A')));
        const QString body = QStringLiteral("<h1 id=\"top\">Big page</h1>\n") + image +
            QStringLiteral("\n<p id=\"end\">End</p>");
        PreviewView view(fields(body));
        view.resize(800, 600);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);
        QVERIFY(fields(body).html.toUtf8().size() > 2 * 1024 * 1024);
        QCOMPARE(
            evaluate(view, QStringLiteral("document.getElementById('end').textContent")).toString(),
            QStringLiteral("End"));
        QVERIFY(
            evaluate(view, QStringLiteral("document.getElementById('big').src.length")).toInt() >
            2400000);

        // Only the body changes: the same document takes it, escaped intact.
        evaluate(view, QStringLiteral("window.sameDocument = 42;"));
        const QString tricky = QStringLiteral("<p id=\"t\">a`b\\c${d}\\`e\nf</p>");
        view.apply(fields(tricky));
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(
                view,
                QStringLiteral(
                    "document.getElementById('t') ? document.getElementById('t').textContent : ''"))
                .toString(),
            QStringLiteral("a`b\\c${d}\\`e\nf"), 10000);
        QCOMPARE(evaluate(view, QStringLiteral("window.sameDocument")).toInt(), 42);

        // A reload would bring back the page as first loaded: it is refused.
        const RefusedLoads refused(view.webView()->page());
        view.webView()->page()->triggerAction(QWebEnginePage::Reload);
        QTRY_COMPARE_WITH_TIMEOUT(refused.urls.size(), 1, 10000);
        QCOMPARE(evaluate(view, QStringLiteral("window.sameDocument")).toInt(), 42);
        QVERIFY(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()));
    }

    // The engine's part of a load waits for the next turn of the event loop:
    // pages asked for within one turn load once, the last one shown.
    void pagesAskedForInOneTurnLoadOnlyTheLast()
    {
        WebEnginePreview view;
        view.resize(400, 300);
        view.show();
        QSignalSpy started(view.page(), &QWebEnginePage::loadStarted);
        QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
        view.loadPage(fields(QStringLiteral("<p id=\"v\">first</p>")).html);
        const QUrl first = view.pageUrl();
        view.loadPage(fields(QStringLiteral("<p id=\"v\">second</p>")).html);
        QVERIFY(view.pageUrl() != first);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
        QVERIFY(finished.at(0).at(0).toBool());
        QCOMPARE(view.page()->url(), view.pageUrl());
        QString text;
        view.page()->runJavaScript(QStringLiteral("document.getElementById('v').textContent"),
                                   [&](const QVariant &value) { text = value.toString(); });
        QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("second"), 10000);
        QCOMPARE(started.count(), 1);
    }

    void paintsTheFirstPageOnFirstShow_data()
    {
        QTest::addColumn<bool>("madeBeforeShown");
        // The guide and the theme editor make their preview (and ask for its
        // page) before their window is shown; the editor shows it first.
        QTest::newRow("made before its window is shown") << true;
        QTest::newRow("made in a shown window") << false;
    }
    void paintsTheFirstPageOnFirstShow()
    {
        QFETCH(bool, madeBeforeShown);
        QWidget window;
        window.resize(700, 400);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        PreviewView *view = nullptr;
        if (madeBeforeShown) {
            view = new PreviewView(paintedPage(), &window);
            layout->addWidget(view);
            window.show();
        } else {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            view = new PreviewView(paintedPage(), &window);
            layout->addWidget(view);
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view->coordinator()),
                                 kLoadTimeout);
        // The page's text must reach the view's pixels without a resize or a
        // second load: the view's own picture, and on a real display what
        // the window shows.
        QTRY_VERIFY_WITH_TIMEOUT(textPixels(view->grab().toImage()) > 1000, 15000);
        if (RealDisplay::isCurrent()) {
            auto onScreen = [&] {
                const QPoint at = view->mapTo(&window, QPoint(0, 0));
                return window.screen()
                    ->grabWindow(window.winId(), at.x(), at.y(), view->width(), view->height())
                    .toImage();
            };
            QTRY_VERIFY_WITH_TIMEOUT(textPixels(onScreen()) > 1000, 15000);
        }
    }

    // The offscreen platform keeps no picture of what a window shows, so the
    // check above runs again on a private X display where one is at hand.
    void paintsTheFirstPageOnARealDisplay()
    {
        if (RealDisplay::isCurrent())
            QSKIP("already on a display: the test above looked at the screen");
        const RealDisplay::Run run = RealDisplay::runTestFunction(
            QStringLiteral("PreviewWebEngineTest"), QStringLiteral("paintsTheFirstPageOnFirstShow"));
        if (!run.skipReason.isEmpty())
            QSKIP(qPrintable(run.skipReason));
        QVERIFY2(run.passed, run.report.constData());
        QCOMPARE(run.passes, 2);
    }

    void userScrollingReachesTheHostThroughTheBridge()
    {
        QList<double> reports;
        PreviewViewFields f = fields(tallBody());
        f.onScrollChanged = [&reports](double value) { reports.append(value); };
        PreviewView view(f);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);

        QVERIFY(evaluate(view, QStringLiteral("document.body.scrollHeight - window.innerHeight"))
                    .toDouble() > 0);
        evaluate(view, QStringLiteral("window.scrollTo(0, document.body.scrollHeight);"));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
        QCOMPARE(reports.last(), 1.0);
    }

    void scrollingAskedByTheHostIsNotReportedBack()
    {
        QList<double> reports;
        PreviewViewFields f = fields(tallBody());
        f.onScrollChanged = [&reports](double value) { reports.append(value); };
        PreviewView view(f);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);

        PreviewViewFields follow = fields(tallBody(), 0.5, ScrollSource::editor);
        follow.onScrollChanged = f.onScrollChanged;
        view.apply(follow);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(view, QStringLiteral("window.scrollY")).toDouble() > 0,
                                 10000);
        // Once the page is done with the host's scroll, the user scrolls it:
        // that report comes, after any the host's scroll would have sent,
        // and it is the only one.
        QTRY_VERIFY_WITH_TIMEOUT(!evaluate(view, QStringLiteral("_isApplyingScroll")).toBool(),
                                 10000);
        evaluate(view, QStringLiteral("window.scrollBy(0, 40); true"));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first() > 0.5);
    }

    void aNewThemeRecoloursTheShownPageInPlace()
    {
        const QString body = tallBody();
        const auto page = [&body](const Theme &theme) {
            PreviewViewFields f;
            f.html = PreviewPage::build(ThemeManager::css(theme), body);
            f.bodyHTML = body;
            f.theme = theme;
            return f;
        };
        const auto cssColour = [](const QString &hex) {
            const QColor colour = HexColor::fromHex(hex);
            return QStringLiteral("rgb(%1, %2, %3)")
                .arg(colour.red())
                .arg(colour.green())
                .arg(colour.blue());
        };
        PreviewView view(page(Theme::light()));
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);
        const QString background =
            QStringLiteral("getComputedStyle(document.body).backgroundColor");
        QCOMPARE(evaluate(view, background).toString(),
                 cssColour(Theme::light().colors.background));
        evaluate(view, QStringLiteral("window.sameDocument = 7; window.scrollTo(0, 900);"));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, QStringLiteral("window.scrollY")).toInt(), 900,
                                  10000);

        for (const Theme &theme : {Theme::dark(), Theme::sepia()}) {
            view.apply(page(theme));
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, background).toString(),
                                      cssColour(theme.colors.background), 10000);
            QCOMPARE(evaluate(view, QStringLiteral("getComputedStyle(document.body).color"))
                         .toString(),
                     cssColour(theme.colors.foreground));
        }
        // The same document, where the reader left it.
        QCOMPARE(evaluate(view, QStringLiteral("window.sameDocument")).toInt(), 7);
        QCOMPARE(evaluate(view, QStringLiteral("window.scrollY")).toInt(), 900);
    }

    void noteHtmlCannotRunScriptOrLoadRemotely()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        const QString body =
            QStringLiteral(
                "<p id=\"ok\">ok</p>\n<script>document.title = 'inline';</script>\n"
                "<img src=\"x\" onerror=\"document.title = 'handler'\">\n"
                "<img src=\"%1pixel.png\">\n<link rel=\"stylesheet\" href=\"%1style.css\">\n")
                .arg(remote);
        PreviewView view(fields(body));
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);
        // The page's load waits for its images and style sheets, the ones
        // that fail and their error events included: once it is complete,
        // each of them has been tried and refused.
        QCOMPARE(evaluate(view, QStringLiteral("document.readyState")).toString(),
                 QStringLiteral("complete"));
        QCOMPARE(
            evaluate(view, QStringLiteral("document.getElementById('ok').textContent")).toString(),
            QStringLiteral("ok"));
        QCOMPARE(evaluate(view, QStringLiteral("document.title")).toString(), QString());
        QVERIFY(!server.hasPendingConnections());

        // The page's own functions still work under the policy. A listener
        // on the document hears the image's error as it goes down to the
        // image, before the image's own handler would run: once it has, the
        // handler has had its turn.
        evaluate(view, QStringLiteral("window.errorsSeen = 0; document.addEventListener('error', "
                                      "function () { ++window.errorsSeen; }, true); true;"));
        view.apply(fields(QStringLiteral(
            "<p id=\"new\">new</p><img src=\"y\" onerror=\"document.title='late'\">")));
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(view, QStringLiteral("document.getElementById('new') ? 'yes' : 'no'"))
                .toString(),
            QStringLiteral("yes"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, QStringLiteral("window.errorsSeen")).toInt(), 1,
                                  10000);
        QCOMPARE(evaluate(view, QStringLiteral("document.title")).toString(), QString());
    }

    void failedBodyUpdateReloadsThePage()
    {
        // A page without the page script cannot take a body.
        PreviewViewFields first;
        first.html =
            QStringLiteral("<!DOCTYPE html><html><head></head><body><p>plain</p></body></html>");
        first.bodyHTML = QStringLiteral("<p>plain</p>");
        PreviewView view(first);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);
        view.apply(first); // sends the first body, which fails
        StdoutCapture output;
        PreviewViewFields second = first;
        second.bodyHTML = QStringLiteral("<p id=\"second\">second</p>");
        second.html = QStringLiteral(
            "<!DOCTYPE html><html><head></head><body><p id=\"second\">second</p></body></html>");
        view.apply(second);
        QTRY_VERIFY_WITH_TIMEOUT(
            output.text().contains(QStringLiteral("JS update failed: ReferenceError")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()) &&
                evaluate(view, QStringLiteral("document.getElementById('second') ? 'yes' : 'no'"))
                        .toString() == QStringLiteral("yes"),
            kLoadTimeout);
    }

    // Bodies offered in quick succession: each older one is withdrawn at
    // once, the newest is withdrawn as soon as the page has read it, and the
    // same document shows it where the reader left it.
    void quickBodiesShowTheNewestAndLeaveNoneBehind()
    {
        PreviewView view(fields(tallBody()));
        view.resize(800, 600);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);
        evaluate(view, QStringLiteral("window.sameDocument = 5; window.scrollTo(0, 700);"));
        PageSchemeHandler *handler = PageSchemeHandler::forProfile(view.webView()->page()->profile());

        QList<QUrl> offered;
        for (const QString &word : {QStringLiteral("pierwsza"), QStringLiteral("druga"),
                                    QStringLiteral("trzecia źdźbło")}) {
            view.apply(fields(QStringLiteral("<p id=\"w\">%1</p>\n").arg(word) + tallBody()));
            offered.append(view.webView()->bodyUrl());
        }
        QVERIFY(!handler->holdsBody(offered[0]));
        QVERIFY(!handler->holdsBody(offered[1]));
        QVERIFY(handler->holdsBody(offered[2]));
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(view, QStringLiteral("document.getElementById('w') ? "
                                          "document.getElementById('w').textContent : ''"))
                .toString(),
            QStringLiteral("trzecia źdźbło"), 10000);
        QVERIFY(!handler->holdsBody(offered[2]));
        QCOMPARE(evaluate(view, QStringLiteral("window.sameDocument")).toInt(), 5);
        QCOMPARE(evaluate(view, QStringLiteral("window.scrollY")).toInt(), 700);
    }

    // The page asks for a body that is no longer there: it says so, and the
    // whole page is loaded with the newest body.
    void aBodyThatCannotBeFetchedLoadsTheWholePage()
    {
        PreviewView view(fields(QStringLiteral("<p id=\"w\">old</p>")));
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);
        evaluate(view, QStringLiteral("window.sameDocument = 6;"));
        PageSchemeHandler *handler = PageSchemeHandler::forProfile(view.webView()->page()->profile());
        StdoutCapture output;
        view.apply(fields(QStringLiteral("<p id=\"w\">new</p>")));
        // Gone before the page's script can even run.
        handler->withdrawBody(view.webView()->bodyUrl());
        QTRY_VERIFY_WITH_TIMEOUT(output.text().contains(QStringLiteral("could not fetch")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()) &&
                evaluate(view, QStringLiteral("document.getElementById('w').textContent"))
                        .toString() == QStringLiteral("new"),
            kLoadTimeout);
        QVERIFY(evaluate(view, QStringLiteral("window.sameDocument")).isNull());
    }

    // A body is read by the script of a page of ours and by nothing else:
    // opened as a page or read from a page of another kind, it is refused
    // and stays for its own page.
    void aBodyIsServedOnlyToOurOwnPages_data()
    {
        QTest::addColumn<bool>("asPage");
        QTest::newRow("opened as a page") << true;
        QTest::newRow("read by a page of another kind") << false;
    }
    void aBodyIsServedOnlyToOurOwnPages()
    {
        QFETCH(bool, asPage);
        QWebEnginePage page;
        PageSchemeHandler *handler = PageSchemeHandler::forProfile(page.profile());
        const QUrl body = handler->offerBody(QByteArrayLiteral("<p>secret</p>"));
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        if (asPage) {
            page.load(body);
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
            QCOMPARE(finished.at(0).at(0).toBool(), false);
        } else {
            page.setHtml(QStringLiteral("<title>waiting</title><p>other</p>"));
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
            page.runJavaScript(
                QStringLiteral("var r = new XMLHttpRequest();"
                               "r.onload = function () { document.title = 'read ' + r.responseText; };"
                               "r.onerror = function () { document.title = 'refused'; };"
                               "r.open('GET', '%1'); r.send();")
                    .arg(body.toString()));
            QTRY_VERIFY_WITH_TIMEOUT(page.title() != QStringLiteral("waiting"), 10000);
            QCOMPARE(page.title(), QStringLiteral("refused"));
        }
        QVERIFY(handler->holdsBody(body));
        handler->withdrawBody(body);
    }

    void linksNeverLeaveThePage()
    {
        QList<QUrl> opened;
        const QString body = QStringLiteral(
            "<p><a id=\"web\" href=\"https://example.com/page\">web</a> "
            "<a id=\"file\" href=\"file:///etc/hostname\">file</a> "
            "<a id=\"blankfile\" target=\"_blank\" href=\"file:///etc/hostname\">file</a> "
            "<a id=\"blank\" target=\"_blank\" href=\"https://example.com/other\">other</a> "
            "<a id=\"mail\" href=\"mailto:someone@example.com\">mail</a></p>");
        PreviewView view(fields(body));
        view.webView()->setExternalOpener([&opened](const QUrl &url) { opened.append(url); });
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);
        const QUrl page = view.webView()->pageUrl();
        QCOMPARE(page.scheme(), QString::fromLatin1(PageSchemeHandler::schemeName()));
        const RefusedLoads refused(view.webView()->page());

        evaluate(view, QStringLiteral("document.getElementById('file').click();"));
        evaluate(view, QStringLiteral("document.getElementById('web').click();"));
        QTRY_COMPARE_WITH_TIMEOUT(
            opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/page"))}, 10000);
        // A link for a new window follows the same rules and opens no window.
        evaluate(view, QStringLiteral("document.getElementById('blankfile').click();"));
        evaluate(view, QStringLiteral("document.getElementById('blank').click();"));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2, 10000);
        QCOMPARE(opened.last(), QUrl(QStringLiteral("https://example.com/other")));
        // The engine lets a page hand an address to another program only on
        // a real click, so this one is clicked with the mouse.
        const QVariantList box =
            evaluate(
                view,
                QStringLiteral(
                    "(function () { var r = document.getElementById('mail').getBoundingClientRect();"
                    " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
                .toList();
        QCOMPARE(box.size(), 2);
        QWidget *surface = view.webView()->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::LeftButton, {},
                          QPoint(box.at(0).toInt(), box.at(1).toInt()));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 3, 10000);
        QCOMPARE(opened.last(), QUrl(QStringLiteral("mailto:someone@example.com")));
        // The links handed on were refused to the page: it stopped their
        // loads (the engine itself never lets a page load a local file).
        QTRY_VERIFY_WITH_TIMEOUT(refused.urls.contains(opened.last()), 10000);
        QVERIFY(refused.urls.contains(opened.first()));
        QCOMPARE(view.webView()->url(), page);
        QCOMPARE(evaluate(view, QStringLiteral("document.getElementById('web') ? 'yes' : 'no'"))
                     .toString(),
                 QStringLiteral("yes"));
    }

    void inPageLinksGetTheLinkRules()
    {
        QList<QUrl> opened;
        QString body = QStringLiteral("<p><a id=\"bare\" href=\"#\">top</a> "
                                      "<a id=\"go\" href=\"#it's\">go</a></p>\n");
        body += tallBody() + QStringLiteral("<h2 id=\"it's\">Target</h2>\n") + tallBody();
        PreviewView view(fields(body));
        view.webView()->setExternalOpener([&opened](const QUrl &url) { opened.append(url); });
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(PreviewViewCoordinatorProbe::initialLoadDone(*view.coordinator()),
                                 kLoadTimeout);
        const QUrl page = view.webView()->pageUrl();

        // The click's own following would have happened within the click:
        // the page stays where it is, at its own address. What the preview
        // does with the link comes later; the next click's answer comes
        // after it, in the order the clicks were made.
        QCOMPARE(evaluate(view, QStringLiteral("document.getElementById('bare').click(); "
                                               "location.href.endsWith('#') + ' ' + window.scrollY"))
                     .toString(),
                 QStringLiteral("false 0"));

        // The click is answered by the preview (a smooth scroll to the
        // element), not followed: the page keeps its address.
        evaluate(view, QStringLiteral("document.getElementById('go').click();"));
        const double target =
            evaluate(
                view,
                QStringLiteral(
                    "document.getElementById(\"it's\").getBoundingClientRect().top + window.scrollY"))
                .toDouble();
        QVERIFY(target > 1000);
        QTRY_VERIFY_WITH_TIMEOUT(
            qAbs(evaluate(view, QStringLiteral("window.scrollY")).toDouble() - target) < 2, 10000);
        QCOMPARE(view.webView()->url(), page);
        QVERIFY(opened.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    PreviewWebEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewwebengine.moc"
