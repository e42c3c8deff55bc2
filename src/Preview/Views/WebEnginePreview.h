#pragma once

#include "Preview/PreviewEngine.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>

class PageSchemeHandler;
class PreviewViewCoordinator;
class ScriptMessageBridge;

// The preview's web view on Qt WebEngine. Pages are served from memory
// through our page scheme with their Content-Security-Policy, and so are the
// bodies the page fetches when only its body changes; messages
// posted to window.webkit.messageHandlers reach the host over a web channel;
// load and navigation events go to the coordinator.
class WebEnginePreview : public QWebEngineView, public PreviewEngine
{
    Q_OBJECT
public:
    explicit WebEnginePreview(QWidget *parent = nullptr);
    ~WebEnginePreview() override;

    void setCoordinator(PreviewViewCoordinator *coordinator);

    // Has the engine make this view's page now (its renderer included),
    // which it otherwise does when the view is first shown and holds the
    // window meanwhile. The page stays empty until the first load.
    void startPage();

    // The colour behind the page, seen before the page paints its own
    // background; always opaque.
    void setPageBackground(QColor color);
    // Whether the page's own controls (its scroll bar above all) are drawn
    // for a dark page or a light one; the page's text keeps its colours.
    void setDarkControls(bool dark);

    void loadPage(const QString &html) override;
    QUrl offerBody(const QByteArray &utf8) override;
    void evaluateScript(const QString &script, ScriptCompletion completion = {}) override;
    void registerMessageHandler(const QString &name, MessageHandler handler) override;
    void openExternally(const QUrl &url) override;

    // The address the current page is served under.
    QUrl pageUrl() const { return m_pageUrl; }
    // The address of the newest body offered to the page.
    QUrl bodyUrl() const { return m_bodyUrl; }

    // Starts the web engine ahead of the first preview, which otherwise
    // starts it and holds the window meanwhile (the first note opened).
    // Does nothing once the engine runs.
    static void startEngine();
    // Keeps the engine's report of its graphics set-up, which it prints at
    // every start, off the terminal; its warnings and errors still show,
    // and QT_LOGGING_RULES still turns the report on. Before the engine
    // starts.
    static void quietStartReport();
    // Has every web view draw its page in software into its window's own
    // picture instead of through OpenGL. A window holding an OpenGL-drawn
    // view sends its whole picture to the graphics stack at every repaint,
    // on the window's thread (and, where OpenGL itself runs in software,
    // compiles shaders there on first use): opening a window or a note would
    // hold the window for a tenth of a second or more. Before the first web
    // view and before the engine starts.
    static void drawInSoftware();

    // Replaces how addresses are opened outside the app (tests).
    void setExternalOpener(std::function<void(const QUrl &)> opener);

private:
    bool acceptNavigation(const QUrl &url, bool linkClicked, bool isMainFrame);

    PageSchemeHandler *m_schemeHandler = nullptr;
    ScriptMessageBridge *m_bridge = nullptr;
    QPointer<PreviewViewCoordinator> m_coordinator;
    QUrl m_pageUrl;
    // The newest body offered to the page, until it is fetched.
    QUrl m_bodyUrl;
    QTimer m_startLoad;
    std::function<void(const QUrl &)> m_externalOpener;
    bool m_darkControls = false;
};
