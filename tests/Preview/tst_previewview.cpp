/*
 * Drives PreviewViewCoordinator against a fake engine that records page loads, offered bodies,
 * scripts with their completions, message handlers and links opened outside. Each test first calls
 * create and update with the same fields, then loadFinished once the page has loaded. Before that
 * point, updates load nothing and send no script: only the latest body and scroll position are
 * kept, and they go as one fetch when the load ends. After the load, a new body is offered and
 * fetched by script, a changed page without a body reloads, and new theme CSS is swapped in by
 * script. A failed script, or a newest body the page could not fetch, reloads the whole page in a
 * later event-loop turn. Scroll reports are clamped to 0..1 and passed on through posted calls,
 * and clicked links scroll to a fragment, open outside, or do nothing.
 */
#include "Preview/PreviewPage.h"
#include "Preview/PreviewScripts.h"
#include "Preview/PreviewViewCoordinator.h"
#include "Support/PostedCalls.h"
#include "Support/PreviewViewCoordinatorProbe.h"
#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <memory>

namespace {

// Records what the coordinator asks of the web view; completions are kept so
// a test can answer them when it chooses.
class FakeWebView : public PreviewEngine
{
public:
    // A script together with the completion the coordinator passed; a test calls it with an error
    // text, or with nullopt, to answer as the page would.
    struct Script
    {
        QString text;
        ScriptCompletion completion;
    };

    void loadPage(const QString &html) override { loads.append(html); }
    // The address names the body, so that scripts read plainly in tests.
    QUrl offerBody(const QByteArray &utf8) override
    {
        offered.append(utf8);
        // Body "b" gets the address "qfpage:body/b", so fetch("b") builds the very script the
        // coordinator is expected to send.
        return QUrl(QStringLiteral("qfpage:body/") + QString::fromUtf8(utf8));
    }
    void evaluateScript(const QString &script, ScriptCompletion completion) override
    {
        scripts.append({script, std::move(completion)});
    }
    void registerMessageHandler(const QString &name, MessageHandler handler) override
    {
        // clear() leaves the handlers alone, so those registered when the preview was first shown
        // stay callable.
        handlers.insert(name, std::move(handler));
    }
    void openExternally(const QUrl &url) override { opened.append(url); }

    QStringList scriptTexts() const
    {
        QStringList texts;
        for (const Script &script : scripts)
            texts.append(script.text);
        return texts;
    }
    void clear()
    {
        loads.clear();
        offered.clear();
        scripts.clear();
        opened.clear();
    }

    QStringList loads;
    QList<QByteArray> offered;
    QList<Script> scripts;
    QHash<QString, MessageHandler> handlers;
    QList<QUrl> opened;
};

// The script that has the page fetch the body offered for it.
QString fetch(const QString &body, std::optional<double> scroll = std::nullopt)
{
    // Must build the address exactly as offerBody does, or no expected script would match.
    return PreviewScripts::fetchContent(QUrl(QStringLiteral("qfpage:body/") + body), scroll);
}

// By default the position is 0 and no side moved, so the update asks for no scroll.
PreviewViewFields fields(const QString &html, const QString &body, double scroll = 0.0,
                         ScrollSource source = ScrollSource::none)
{
    PreviewViewFields f;
    f.html = html;
    f.bodyHTML = body;
    f.scrollPercent = scroll;
    f.scrollSource = source;
    return f;
}

} // namespace

class PreviewViewTest : public QObject
{
    Q_OBJECT

    FakeWebView web;
    // Declared after web, so it is destroyed before the fake it holds a reference to.
    std::unique_ptr<PreviewViewCoordinator> coordinator;

    // A preview showing page A (body "a"), its first load finished.
    void loaded(const QString &body = QStringLiteral("a"))
    {
        // create followed by update with the same fields is how every test first shows a preview.
        const PreviewViewFields first = fields(QStringLiteral("page A"), body);
        coordinator->create(first);
        coordinator->update(first);
        // From here on the coordinator counts the first load as done.
        coordinator->loadFinished();
        // The body the page was built with has not been sent yet, so the
        // first update after the load sends it once.
        coordinator->update(first);
        // Drops everything recorded so far, so a test sees only what its own calls cause.
        web.clear();
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void init()
    {
        // Assigning a fresh fake also drops the handlers left by the previous test's coordinator.
        web = FakeWebView();
        coordinator = std::make_unique<PreviewViewCoordinator>(web);
    }

    void firstShowLoadsThePageOnce()
    {
        const PreviewViewFields first =
            fields(QStringLiteral("page A"), QStringLiteral("a"), 0.3, ScrollSource::editor);
        coordinator->create(first);
        coordinator->update(first);
        // create and update together give one load, and no script goes out before the page has
        // loaded, not even the editor's 0.3 position.
        QCOMPARE(web.loads, QStringList{QStringLiteral("page A")});
        QVERIFY(web.scripts.isEmpty());
        QVERIFY(web.handlers.contains(QStringLiteral("scrollHandler")));
        QVERIFY(!PreviewViewCoordinatorProbe::initialLoadDone(*coordinator));

        coordinator->loadFinished();
        QVERIFY(PreviewViewCoordinatorProbe::initialLoadDone(*coordinator));
        // Finishing the load sends nothing, since the body and position are those the page was
        // built with.
        QVERIFY(web.scripts.isEmpty());
    }

    void loadedPageTakesBodiesAndFollowsTheEditor_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("scripts");
        QTest::addColumn<QStringList>("loads");

        // The script expected for the 0.25 position each row passes.
        const QString scroll = QStringLiteral("scrollToPercent(0.25);");
        QTest::newRow("new body, editor moved")
            << "page B"
            << "b" << int(ScrollSource::editor)
            << QStringList{fetch(QStringLiteral("b")), scroll} << QStringList{};
        // A position that came from the preview itself is not sent back to it.
        QTest::newRow("new body, preview moved")
            << "page B"
            << "b" << int(ScrollSource::preview)
            << QStringList{fetch(QStringLiteral("b"))} << QStringList{};
        QTest::newRow("same body, editor moved")
            << "page A"
            << "a" << int(ScrollSource::editor) << QStringList{scroll} << QStringList{};
        QTest::newRow("same body, nobody moved")
            << "page A"
            << "a" << int(ScrollSource::none) << QStringList{} << QStringList{};
        QTest::newRow("same body, preview moved")
            << "page A"
            << "a" << int(ScrollSource::preview) << QStringList{} << QStringList{};
        // A page of another form changed but not its body: no reload.
        QTest::newRow("page changed, same body")
            << "page A, dark theme"
            << "a" << int(ScrollSource::none) << QStringList{} << QStringList{};
        QTest::newRow("no body, same page, editor moved")
            << "page A"
            << "" << int(ScrollSource::editor) << QStringList{scroll} << QStringList{};
        // An empty body together with a changed page means a full load, and the coordinator waits
        // on that load again.
        QTest::newRow("no body, page changed") << "page B"
                                               << "" << int(ScrollSource::editor) << QStringList{}
                                               << QStringList{QStringLiteral("page B")};
    }

    void loadedPageTakesBodiesAndFollowsTheEditor()
    {
        QFETCH(QString, html);
        QFETCH(QString, body);
        QFETCH(int, source);
        QFETCH(QStringList, scripts);
        QFETCH(QStringList, loads);

        loaded();
        coordinator->update(fields(html, body, 0.25, ScrollSource(source)));
        QCOMPARE(web.scriptTexts(), scripts);
        QCOMPARE(web.loads, loads);
        // Any full load puts the coordinator back to waiting on its first load.
        QCOMPARE(PreviewViewCoordinatorProbe::initialLoadDone(*coordinator), loads.isEmpty());
    }

    void sameBodyIsNotSentTwice()
    {
        loaded();
        coordinator->update(fields(QStringLiteral("page B"), QStringLiteral("b")));
        coordinator->update(fields(QStringLiteral("page B"), QStringLiteral("b")));
        // The second identical update sends nothing, and the body sent is the one remembered.
        QCOMPARE(web.scriptTexts(), QStringList{fetch(QStringLiteral("b"))});
        QCOMPARE(PreviewViewCoordinatorProbe::lastBody(*coordinator), QStringLiteral("b"));
    }

    void updatesDuringTheFirstLoadKeepOnlyTheLast()
    {
        const PreviewViewFields first = fields(QStringLiteral("page A"), QStringLiteral("a"));
        coordinator->create(first);
        coordinator->update(first);
        coordinator->update(
            fields(QStringLiteral("page B"), QStringLiteral("b"), 0.2, ScrollSource::editor));
        coordinator->update(
            fields(QStringLiteral("page C"), QStringLiteral("c"), 0.3, ScrollSource::editor));
        coordinator->update(
            fields(QStringLiteral("page D"), QStringLiteral("d"), 0.4, ScrollSource::editor));
        // The same page again changes nothing, even with another position.
        coordinator->update(
            fields(QStringLiteral("page D"), QStringLiteral("d"), 0.9, ScrollSource::editor));

        // Three changes of page during the first load, yet only page A was loaded.
        QCOMPARE(web.loads, QStringList{QStringLiteral("page A")});
        QVERIFY(web.scripts.isEmpty());
        QCOMPARE(PreviewViewCoordinatorProbe::pendingBody(*coordinator),
                 std::optional<QString>(QStringLiteral("d")));
        QCOMPARE(PreviewViewCoordinatorProbe::pendingScrollPercent(*coordinator),
                 std::optional<double>(0.4));

        coordinator->loadFinished();
        // The page scrolls once it has put the body in place.
        QCOMPARE(web.scriptTexts(), QStringList{fetch(QStringLiteral("d"), 0.4)});
        // Only the last body is offered; "b" and "c" never reach the page.
        QCOMPARE(web.offered, QList<QByteArray>{"d"});
        QVERIFY(!PreviewViewCoordinatorProbe::pendingBody(*coordinator));
        QVERIFY(!PreviewViewCoordinatorProbe::pendingScrollPercent(*coordinator));
        QCOMPARE(web.loads.size(), 1);
    }

    void pageWithoutBodyChangedDuringLoadIsLoadedAfterIt()
    {
        // Whole-page owners (the theme editor, the guide) give no body.
        const PreviewViewFields first = fields(QStringLiteral("page A"), QString());
        coordinator->create(first);
        coordinator->update(first);
        coordinator->update(fields(QStringLiteral("page B"), QString()));
        coordinator->loadFinished();

        // Page B is loaded as soon as page A's load ends, and a second loadFinished is needed
        // before the first load counts as done.
        QCOMPARE(web.loads, (QStringList{QStringLiteral("page A"), QStringLiteral("page B")}));
        QVERIFY(web.scripts.isEmpty());
        QVERIFY(!PreviewViewCoordinatorProbe::initialLoadDone(*coordinator));

        coordinator->loadFinished();
        QVERIFY(PreviewViewCoordinatorProbe::initialLoadDone(*coordinator));
        // With no body to fetch, the held position, 0 here, is sent on its own.
        QCOMPARE(web.scriptTexts(), QStringList{QStringLiteral("scrollToPercent(0.0);")});
    }

    void pageWithoutBodyChangedBackDuringLoadSendsNoEmptyBody()
    {
        const PreviewViewFields first = fields(QStringLiteral("page A"), QString());
        coordinator->create(first);
        coordinator->update(first);
        coordinator->update(fields(QStringLiteral("page B"), QString(), 0.5));
        coordinator->update(fields(QStringLiteral("page A"), QString(), 0.5));
        coordinator->loadFinished();

        // Back on the page already loading, no reload takes place; only the held position is sent.
        QCOMPARE(web.loads, QStringList{QStringLiteral("page A")});
        QCOMPARE(web.scriptTexts(), QStringList{QStringLiteral("scrollToPercent(0.5);")});
    }

    void failedBodyScriptReloadsTheWholePage()
    {
        loaded();
        // Captures standard output so that the logged failure can be checked.
        StdoutCapture output;
        coordinator->update(fields(QStringLiteral("page B"), QStringLiteral("b")));
        QCOMPARE(web.scripts.size(), 1);
        // Answers the fetch script with an error text, as a page lacking the function would.
        web.scripts.first().completion(
            QStringLiteral("ReferenceError: fetchContent is not defined"));
        QCOMPARE(
            output.text(),
            QStringLiteral("JS update failed: ReferenceError: fetchContent is not defined\n"));

        // The reload is not immediate, so QTRY waits on the event loop until it comes.
        QTRY_COMPARE(web.loads, QStringList{QStringLiteral("page B")});
        QVERIFY(!PreviewViewCoordinatorProbe::initialLoadDone(*coordinator));
        QCOMPARE(PreviewViewCoordinatorProbe::lastFullHTML(*coordinator), QStringLiteral("page B"));
        // No scroll position is carried over the reload.
        coordinator->loadFinished();
        // Still only the one script from before the reload: finishing the reload sent nothing new.
        QCOMPARE(web.scripts.size(), 1);
    }

    // The page posts the address of a body it could not fetch. Only the
    // newest body's failure counts: the page gives up an older fetch for a
    // newer one, and a whole page already loading holds the newest body.
    void aBodyThePageCannotFetchLoadsTheWholePage_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QStringList>("loads");
        // The address of "c", the newest body offered.
        const QVariant newest = QStringLiteral("qfpage:body/c");
        QTest::newRow("the newest body") << QString() << newest << QStringList{"page C"};
        QTest::newRow("an older body")
            << QString() << QVariant(QStringLiteral("qfpage:body/b")) << QStringList{};
        // A message that is no address is ignored.
        QTest::newRow("not an address") << QString() << QVariant(0.5) << QStringList{};
        // A whole page without a body, updated after "c", already holds the newest content, so the
        // failure is not acted on and the only load is that page's.
        QTest::newRow("a whole page loaded since")
            << QStringLiteral("page D") << newest << QStringList{"page D"};
    }

    void aBodyThePageCannotFetchLoadsTheWholePage()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QVariant, message);
        QFETCH(QStringList, loads);
        loaded();
        coordinator->update(fields(QStringLiteral("page B"), QStringLiteral("b")));
        coordinator->update(fields(QStringLiteral("page C"), QStringLiteral("c")));
        QCOMPARE(web.offered, (QList<QByteArray>{"b", "c"}));
        if (!meanwhile.isEmpty())
            coordinator->update(fields(meanwhile, QString()));
        StdoutCapture output;
        // Calls the handler registered under the coordinator's name, as the page would.
        web.handlers.value(PreviewViewCoordinator::bodyHandlerName)(message);
        // The load starts in the next turn, as for a script that failed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(web.loads, loads);
        // The failure is logged only when it causes a reload.
        QCOMPARE(output.text().contains(QStringLiteral("could not fetch")),
                 meanwhile.isEmpty() && !loads.isEmpty());
    }

    // A body made off the window's thread travels as those very bytes.
    void anOwnersBytesAreOfferedAsTheyAre()
    {
        loaded();
        PreviewViewFields given = fields(QStringLiteral("page B"), QStringLiteral("zażółć"));
        given.bodyUtf8 = QStringLiteral("zażółć").toUtf8();
        coordinator->update(given);
        QCOMPARE(web.offered.size(), 1);
        // The same data pointer proves the owner's buffer was offered without copying or
        // re-encoding.
        QCOMPARE(web.offered.first().constData(), given.bodyUtf8.constData());

        coordinator->update(fields(QStringLiteral("page C"), QStringLiteral("ćma")));
        // Without bytes from the owner, the coordinator encodes the body HTML as UTF-8 itself.
        QCOMPARE(web.offered.last(), QStringLiteral("ćma").toUtf8());
    }

    void successfulBodyScriptChangesNothing()
    {
        loaded();
        StdoutCapture output;
        coordinator->update(fields(QStringLiteral("page B"), QStringLiteral("b")));
        web.scripts.first().completion(std::nullopt);
        // Runs any calls already posted, so that a deferred reload would show up in the check
        // below.
        QVERIFY(PostedCalls::runThoseAlreadyPosted());
        QVERIFY(web.loads.isEmpty());
        QVERIFY(PreviewViewCoordinatorProbe::initialLoadDone(*coordinator));
        QVERIFY(output.text().isEmpty());
    }

    // Preview pages built with two themes' CSS: the loaded page takes the new
    // CSS in place, before any new body, and is never reloaded for it.
    void aNewThemeRestylesTheLoadedPage_data()
    {
        QTest::addColumn<bool>("duringFirstLoad");
        QTest::addColumn<QString>("newBody");
        QTest::addColumn<QStringList>("scripts");
        // Backquotes in the CSS make the restyle script depend on escaping.
        const QString restyle = PreviewScripts::replaceThemeCSS(QStringLiteral("b { color: `x` }"));
        QTest::newRow("same body") << false << "a" << QStringList{restyle};
        QTest::newRow("new body")
            << false << "b" << QStringList{restyle, fetch(QStringLiteral("b"))};
        // During the first load, the restyle goes first and the held fetch carries the held
        // position 0.0.
        QTest::newRow("theme changed while the page loads")
            << true << "b" << QStringList{restyle, fetch(QStringLiteral("b"), 0.0)};
    }
    void aNewThemeRestylesTheLoadedPage()
    {
        QFETCH(bool, duringFirstLoad);
        QFETCH(QString, newBody);
        QFETCH(QStringList, scripts);
        const auto page = [](const QString &css, const QString &body) {
            // Real pages, built from CSS and body, so that the coordinator can read the CSS back
            // out of them.
            return fields(PreviewPage::build(css, body), body);
        };
        const PreviewViewFields first = page(QStringLiteral("a { color: red }"), QStringLiteral("a"));
        const PreviewViewFields second = page(QStringLiteral("b { color: `x` }"), newBody);
        coordinator->create(first);
        coordinator->update(first);
        if (duringFirstLoad) {
            coordinator->update(second);
            coordinator->loadFinished();
        } else {
            coordinator->loadFinished();
            coordinator->update(first);
            // Drops the fetch that the post-load update sent, so that only the scripts for the
            // second page are counted.
            web.scripts.clear();
            coordinator->update(second);
        }
        QCOMPARE(web.scriptTexts(), scripts);
        QCOMPARE(web.loads, QStringList{first.html});

        // The same CSS is not sent twice; going back to the first theme sends
        // its CSS.
        web.scripts.clear();
        coordinator->update(second);
        QVERIFY(web.scripts.isEmpty());
        // Same body as before with the first theme's CSS, so only a restyle is expected.
        coordinator->update(page(QStringLiteral("a { color: red }"), newBody));
        QCOMPARE(web.scriptTexts(),
                 QStringList{PreviewScripts::replaceThemeCSS(QStringLiteral("a { color: red }"))});
    }

    void pageThatCannotTakeNewCSSIsLoadedOnce()
    {
        const PreviewViewFields first =
            fields(PreviewPage::build(QStringLiteral("a {}"), QStringLiteral("a")),
                   QStringLiteral("a"));
        coordinator->create(first);
        coordinator->update(first);
        coordinator->loadFinished();
        web.clear();
        const PreviewViewFields second =
            fields(PreviewPage::build(QStringLiteral("b {}"), QStringLiteral("b")),
                   QStringLiteral("b"));
        StdoutCapture output;
        coordinator->update(second);
        // Both the restyle and the fetch were sent, and both are failed below.
        QCOMPARE(web.scripts.size(), 2);
        for (const FakeWebView::Script &script : web.scripts)
            script.completion(QStringLiteral("TypeError: no page"));
        QTRY_COMPARE(web.loads, QStringList{second.html});
        // Even after posted calls have run, two failures give one reload, not two.
        QVERIFY(PostedCalls::runThoseAlreadyPosted());
        QCOMPARE(web.loads.size(), 1);
        QVERIFY(output.text().startsWith(QStringLiteral("JS update failed: TypeError: no page\n")));
    }

    void previewCreatedWithoutAPageLoadsTheFirstOne()
    {
        // An empty page is not loaded.
        coordinator->create(fields(QString(), QString()));
        coordinator->update(fields(QString(), QString()));
        QVERIFY(web.loads.isEmpty());
        coordinator->update(fields(QStringLiteral("page A"), QStringLiteral("a")));
        // The first real page loads, and the next update before loadFinished is held as pending.
        QCOMPARE(web.loads, QStringList{QStringLiteral("page A")});
        coordinator->update(fields(QStringLiteral("page B"), QStringLiteral("b")));
        QCOMPARE(web.loads.size(), 1);
        QCOMPARE(PreviewViewCoordinatorProbe::pendingBody(*coordinator),
                 std::optional<QString>(QStringLiteral("b")));
    }

    void scrollReportsAreClampedAndPassedOn_data()
    {
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QVariant>("reported");
        // Positions outside 0..1 are clamped to the nearer end.
        QTest::newRow("below zero") << QVariant(-0.2) << QVariant(0.0);
        QTest::newRow("above one") << QVariant(1.7) << QVariant(1.0);
        QTest::newRow("inside") << QVariant(0.4) << QVariant(0.4);
        // An integer is taken as a number.
        QTest::newRow("whole number") << QVariant(1) << QVariant(1.0);
        // Text that reads as a number, a boolean and an empty value are ignored.
        QTest::newRow("text") << QVariant(QStringLiteral("0.5")) << QVariant();
        QTest::newRow("flag") << QVariant(true) << QVariant();
        QTest::newRow("nothing") << QVariant() << QVariant();
    }

    void scrollReportsAreClampedAndPassedOn()
    {
        QFETCH(QVariant, message);
        QFETCH(QVariant, reported);

        QList<double> received;
        PreviewViewFields f = fields(QStringLiteral("page A"), QStringLiteral("a"));
        f.onScrollChanged = [&received](double value) { received.append(value); };
        coordinator->create(f);
        coordinator->update(f);

        web.handlers.value(QStringLiteral("scrollHandler"))(message);
        // Reports are passed on through posted calls, so they reach the owner only once those run.
        QVERIFY(PostedCalls::runThoseAlreadyPosted());
        if (reported.isValid())
            QCOMPARE(received, QList<double>{reported.toDouble()});
        else
            QVERIFY(received.isEmpty());
    }

    // A report that comes after the coordinator is gone, or that it had
    // not passed on yet when it went, reaches nobody.
    void scrollReportAfterTheCoordinatorIsGoneIsDropped_data()
    {
        QTest::addColumn<bool>("goneFirst");
        QTest::newRow("gone before the report") << true;
        QTest::newRow("gone before passing it on") << false;
    }
    void scrollReportAfterTheCoordinatorIsGoneIsDropped()
    {
        QFETCH(bool, goneFirst);
        QList<double> received;
        PreviewViewFields f = fields(QStringLiteral("page A"), QStringLiteral("a"));
        f.onScrollChanged = [&received](double value) { received.append(value); };
        coordinator->create(f);
        coordinator->update(f);
        // A copy of the handler, kept so that it can still be called after the coordinator is
        // gone.
        const auto handler = web.handlers.value(QStringLiteral("scrollHandler"));
        if (goneFirst)
            coordinator.reset();
        // In the second row the report is posted while the coordinator lives and the coordinator
        // is reset before the posted call runs; in both rows the owner receives nothing.
        handler(QVariant(0.5));
        coordinator.reset();
        QVERIFY(PostedCalls::runThoseAlreadyPosted());
        QVERIFY(received.isEmpty());
    }

    void clickedLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<bool>("opensOutside");

        // For every row the click is refused, and the preview itself loads nothing.
        QTest::newRow("fragment in page") << "qfpage:1234#intro"
                                          << "intro" << false;
        QTest::newRow("fragment with apostrophe") << "qfpage:1234#it's"
                                                  << "it's" << false;
        // The fragment is percent-decoded before it is passed on.
        QTest::newRow("percent-encoded fragment") << "qfpage:1234#za%C5%BC%C3%B3%C5%82%C4%87"
                                                  << "zażółć" << false;
        // Any address with a fragment, even an outside one, only scrolls within the page and is
        // not opened.
        QTest::newRow("outside address with fragment") << "https://example.com/a#part"
                                                       << "part" << false;
        // An encoded "%23" is read as the fragment marker too.
        QTest::newRow("encoded hash marker") << "https://example.com/a%23part"
                                             << "part" << false;
        QTest::newRow("http") << "http://example.com/"
                              << "" << true;
        QTest::newRow("https") << "https://example.com/page?q=1"
                               << "" << true;
        // A bare "#" gives an empty fragment, so an outside address opens as usual.
        QTest::newRow("https with bare hash") << "https://example.com/#"
                                              << "" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com"
                                << "" << true;
        QTest::newRow("bare hash in page") << "qfpage:1234#"
                                           << "" << false;
        // Local files, script addresses and data addresses lead nowhere: no scroll, no outside
        // open.
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "" << false;
        QTest::newRow("script address") << "javascript:alert(1)"
                                        << "" << false;
        QTest::newRow("data address") << "data:text/html,<p>x</p>"
                                      << "" << false;
    }

    void clickedLinks()
    {
        QFETCH(QString, address);
        QFETCH(QString, fragment);
        QFETCH(bool, opensOutside);

        loaded();
        const QUrl url(address);
        // False tells the engine not to follow the link.
        QVERIFY(!coordinator->decideNavigation(PreviewEngine::NavigationType::linkActivated, url));
        if (fragment.isEmpty())
            QVERIFY(web.scripts.isEmpty());
        else
            QCOMPARE(web.scriptTexts(), QStringList{PreviewScripts::scrollToFragment(fragment)});
        QCOMPARE(web.opened, opensOutside ? QList<QUrl>{url} : QList<QUrl>{});
        QVERIFY(web.loads.isEmpty());
    }

    void otherNavigationsAndEmptyLinks()
    {
        loaded();
        // Navigations other than link clicks are allowed through.
        QVERIFY(coordinator->decideNavigation(PreviewEngine::NavigationType::other,
                                              QUrl(QStringLiteral("qfpage:1234"))));
        // A clicked empty address is refused and causes nothing.
        QVERIFY(
            !coordinator->decideNavigation(PreviewEngine::NavigationType::linkActivated, QUrl()));
        QVERIFY(web.scripts.isEmpty());
        QVERIFY(web.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(PreviewViewTest)
#include "tst_previewview.moc"
