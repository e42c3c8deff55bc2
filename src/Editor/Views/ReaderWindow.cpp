#include "Editor/Views/ReaderWindow.h"

#include "Base/Views/CloseKeys.h"
#include "Editor/ReaderPage.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/PreviewPage.h"

#include <QCloseEvent>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace {

class ReaderWebEnginePage : public QWebEnginePage
{
public:
    ReaderWebEnginePage(ReaderWindow *window)
        : QWebEnginePage(window)
        , m_window(window)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return m_window->acceptNavigation(url, type == NavigationTypeLinkClicked, isMainFrame);
    }

    // A link that asks for a new window opens none.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    ReaderWindow *m_window;
};

} // namespace

ReaderWindow::ReaderWindow(ExternalOpener opener, QWidget *parent)
    : QWebEngineView(parent)
    , m_opener(std::move(opener))
{
    auto *page = new ReaderWebEnginePage(this);
    setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    // Until the theme's colour is given, the palette's field colour.
    setPageBackground(palette().color(QPalette::Base));
    m_schemeHandler = PageSchemeHandler::forProfile(page->profile());
    CloseKeys::install(this);
}

ReaderWindow::~ReaderWindow()
{
    takeDownPage();
}

void ReaderWindow::setPageBackground(QColor color)
{
    // A page background that lets the window through never reaches an X11
    // screen on first show: the window would stay blank until resized.
    color.setAlpha(255);
    if (page()->backgroundColor() != color)
        page()->setBackgroundColor(color);
}

void ReaderWindow::showPage(const QString &html)
{
    const QUrl previous = m_pageUrl;
    m_pageUrl = m_schemeHandler->publish(html, PreviewPage::contentSecurityPolicy());
    if (!previous.isEmpty())
        m_schemeHandler->withdraw(previous);
    page()->load(m_pageUrl);
}

void ReaderWindow::closeEvent(QCloseEvent *event)
{
    QWebEngineView::closeEvent(event);
    if (event->isAccepted())
        takeDownPage();
}

void ReaderWindow::takeDownPage()
{
    if (m_schemeHandler && !m_pageUrl.isEmpty())
        m_schemeHandler->withdraw(m_pageUrl);
    m_pageUrl.clear();
    // The page keeps its document until the next opening replaces it: an
    // empty document loaded now would be a navigation to another site,
    // which makes the engine start a new page process at every opening.
}

bool ReaderWindow::acceptNavigation(const QUrl &url, bool linkClicked, bool isMainFrame)
{
    if (!linkClicked)
        return isMainFrame && !m_pageUrl.isEmpty() && url == m_pageUrl;
    if (ReaderPage::opensExternally(url) && m_opener)
        m_opener(url);
    return false;
}
