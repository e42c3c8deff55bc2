#include "Preview/Views/WebEnginePreview.h"

#include "Platform/Views/PageSchemeHandler.h"
#include "Platform/Views/ScriptMessageBridge.h"
#include "Preview/PreviewPage.h"
#include "Preview/PreviewViewCoordinator.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

class PreviewWebEnginePage : public QWebEnginePage
{
public:
    using Decider = std::function<bool(const QUrl &, bool linkClicked, bool isMainFrame)>;

    PreviewWebEnginePage(Decider decider, QObject *parent)
        : QWebEnginePage(parent)
        , m_decider(std::move(decider))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // The shown page is always the latest one: a reload (from the
        // context menu) would bring back the page as first loaded, without
        // the bodies sent to it since.
        if (type == NavigationTypeReload && isMainFrame)
            return false;
        return m_decider(url, type == NavigationTypeLinkClicked, isMainFrame);
    }

    // A link that asks for a new window (target="_blank", a middle click) is
    // still a clicked link: a page that exists only to catch its address
    // hands it to the same rules, and no window ever opens.
    QWebEnginePage *createWindow(WebWindowType) override
    {
        return new LinkCatcherPage(m_decider, profile(), this);
    }

private:
    class LinkCatcherPage : public QWebEnginePage
    {
    public:
        LinkCatcherPage(Decider decider, QWebEngineProfile *profile, QObject *parent)
            : QWebEnginePage(profile, parent)
            , m_decider(std::move(decider))
        {
        }

    protected:
        bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
        {
            if (!isMainFrame || url == QUrl(QStringLiteral("about:blank")))
                return false;
            m_decider(url, true, true);
            deleteLater();
            return false;
        }

    private:
        Decider m_decider;
    };

    Decider m_decider;
};

// Runs the script inside a function so that an exception comes back as the
// result instead of being lost: true when it ran, the error's text when it
// threw, nothing at all when it could not even be parsed.
QString guardedScript(const QString &script)
{
    return QStringLiteral("(function () { try {\n") + script +
        QStringLiteral("\nreturn true; } catch (e) { return String(e); } })()");
}

// The web engine scrolls to an in-page fragment by itself and never asks
// whether such a link may be followed. This listener stops those clicks and
// hands their address to the host instead, so they get the same link rules
// as every other click.
const QString kSameDocumentLinkHandler = QStringLiteral("qfSameDocumentLink");

QString sameDocumentLinkScript()
{
    return QStringLiteral(
               "(function () {\n"
               "    window.addEventListener('click', function (event) {\n"
               "        if (event.defaultPrevented || event.button !== 0) return;\n"
               "        var target = event.target;\n"
               "        var link = target && target.closest ? target.closest('a[href]') : null;\n"
               "        if (!link || typeof link.href !== 'string') return;\n"
               "        var hash = link.href.indexOf('#');\n"
               "        if (hash < 0 || link.href.slice(0, hash) !== location.href.split('#')[0]) return;\n"
               "        event.preventDefault();\n"
               "        window.webkit.messageHandlers.%1.postMessage(link.href);\n"
               "    }, true);\n"
               "})();\n")
        .arg(kSameDocumentLinkHandler);
}

} // namespace

WebEnginePreview::WebEnginePreview(QWidget *parent)
    : QWebEngineView(parent)
{
    auto *page = new PreviewWebEnginePage(
        [this](const QUrl &url, bool linkClicked, bool isMainFrame) {
            return acceptNavigation(url, linkClicked, isMainFrame);
        },
        this);
    setPage(page);
    m_startLoad.setSingleShot(true);
    m_startLoad.setInterval(0);
    connect(&m_startLoad, &QTimer::timeout, this, [this] { this->page()->load(m_pageUrl); });
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    // Until a theme is given, the palette's field colour stands behind the
    // page.
    setPageBackground(palette().color(QPalette::Base));

    m_schemeHandler = PageSchemeHandler::forProfile(page->profile());
    m_bridge = new ScriptMessageBridge(page);
    m_bridge->addHandler(kSameDocumentLinkHandler, [this](const QVariant &body) {
        // Only an address inside the shown page is taken: this path can
        // scroll the page, never open anything.
        const QUrl url(body.toString());
        if (body.typeId() != QMetaType::QString || !url.isValid() ||
            url.adjusted(QUrl::RemoveFragment) != m_pageUrl.adjusted(QUrl::RemoveFragment)) {
            return;
        }
        if (m_coordinator)
            m_coordinator->decideNavigation(PreviewEngine::NavigationType::linkActivated, url);
    });
    QWebEngineScript links;
    links.setName(QStringLiteral("qf-same-document-links"));
    links.setInjectionPoint(QWebEngineScript::DocumentCreation);
    links.setWorldId(QWebEngineScript::MainWorld);
    links.setRunsOnSubFrames(false);
    links.setSourceCode(sameDocumentLinkScript());
    page->scripts().insert(links);

    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.url() != m_pageUrl)
            return;
        // A page that failed to load still ends the load: later updates would
        // otherwise wait for it forever.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
            info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            if (m_coordinator)
                m_coordinator->loadFinished();
        }
    });
}

WebEnginePreview::~WebEnginePreview()
{
    if (!m_schemeHandler)
        return;
    if (!m_pageUrl.isEmpty())
        m_schemeHandler->withdraw(m_pageUrl);
    m_schemeHandler->withdrawBody(m_bodyUrl);
}

void WebEnginePreview::startEngine()
{
    // The profile every preview page uses; making it starts the engine.
    QWebEngineProfile::defaultProfile();
}

void WebEnginePreview::quietStartReport()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void WebEnginePreview::drawInSoftware()
{
    // The engine reads this when it starts and then composes its pages
    // without the GPU as well.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void WebEnginePreview::setPageBackground(QColor color)
{
    // Never transparent: a web view whose page background lets the window
    // through leaves its first page off the screen (on X11 the pane stays
    // blank until the next load or resize).
    color.setAlpha(255);
    if (page()->backgroundColor() != color)
        page()->setBackgroundColor(color);
}

namespace {

const QString colorSchemeScriptName = QStringLiteral("qf-color-scheme");

QString colorSchemeScript(bool dark)
{
    return QStringLiteral("if (document.documentElement) "
                          "document.documentElement.style.colorScheme = '%1';")
        .arg(dark ? QLatin1String("dark") : QLatin1String("light"));
}

} // namespace

void WebEnginePreview::setDarkControls(bool dark)
{
    if (dark == m_darkControls)
        return;
    m_darkControls = dark;
    // Every page loaded from now on, and the one shown. Set from outside
    // the page, so its own script policy stays as strict as it is.
    QWebEngineScriptCollection &scripts = page()->scripts();
    for (const QWebEngineScript &old : scripts.find(colorSchemeScriptName))
        scripts.remove(old);
    QWebEngineScript scheme;
    scheme.setName(colorSchemeScriptName);
    scheme.setInjectionPoint(QWebEngineScript::DocumentReady);
    scheme.setWorldId(QWebEngineScript::ApplicationWorld);
    scheme.setRunsOnSubFrames(false);
    scheme.setSourceCode(colorSchemeScript(dark));
    scripts.insert(scheme);
    page()->runJavaScript(colorSchemeScript(dark), QWebEngineScript::ApplicationWorld);
}

void WebEnginePreview::startPage()
{
    // Any script makes the engine set the page up first; this one does
    // nothing, in a world of its own.
    page()->runJavaScript(QString(), QWebEngineScript::ApplicationWorld);
}

void WebEnginePreview::setCoordinator(PreviewViewCoordinator *coordinator)
{
    m_coordinator = coordinator;
}

void WebEnginePreview::loadPage(const QString &html)
{
    const QUrl previous = m_pageUrl;
    m_pageUrl = m_schemeHandler->publish(html, PreviewPage::contentSecurityPolicy());
    if (!previous.isEmpty())
        m_schemeHandler->withdraw(previous);
    // The new page holds its body already.
    m_schemeHandler->withdrawBody(m_bodyUrl);
    m_bodyUrl.clear();
    // The engine's part of the load (for the first page, starting the page's
    // process too) waits for the next turn of the event loop, after the
    // window has painted what changed with it; loads asked for meanwhile
    // load the last page only.
    m_startLoad.start();
}

QUrl WebEnginePreview::offerBody(const QByteArray &utf8)
{
    // A body not fetched yet is one the page will never want: the page
    // drops its request when a newer one comes.
    m_schemeHandler->withdrawBody(m_bodyUrl);
    m_bodyUrl = m_schemeHandler->offerBody(utf8);
    return m_bodyUrl;
}

void WebEnginePreview::evaluateScript(const QString &script, ScriptCompletion completion)
{
    if (!completion) {
        page()->runJavaScript(script);
        return;
    }
    page()->runJavaScript(guardedScript(script), [completion](const QVariant &result) {
        if (result.typeId() == QMetaType::Bool && result.toBool())
            completion(std::nullopt);
        else if (result.typeId() == QMetaType::QString)
            completion(result.toString());
        else
            completion(QStringLiteral("the script did not run"));
    });
}

void WebEnginePreview::registerMessageHandler(const QString &name, MessageHandler handler)
{
    m_bridge->addHandler(name, std::move(handler));
}

void WebEnginePreview::openExternally(const QUrl &url)
{
    if (m_externalOpener)
        m_externalOpener(url);
    else
        QDesktopServices::openUrl(url);
}

void WebEnginePreview::setExternalOpener(std::function<void(const QUrl &)> opener)
{
    m_externalOpener = std::move(opener);
}

bool WebEnginePreview::acceptNavigation(const QUrl &url, bool linkClicked, bool isMainFrame)
{
    if (!linkClicked && isMainFrame && url != m_pageUrl) {
        // Only the pages we load may replace the page: a refresh or a form
        // in a note's HTML never takes the preview elsewhere.
        return false;
    }
    if (!m_coordinator)
        return !linkClicked;
    return m_coordinator->decideNavigation(linkClicked
                                               ? PreviewEngine::NavigationType::linkActivated
                                               : PreviewEngine::NavigationType::other,
                                           url);
}
