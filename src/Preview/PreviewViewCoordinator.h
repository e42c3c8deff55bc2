#pragma once

#include "Preview/PreviewEngine.h"
#include "Preview/PreviewViewFields.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

// Keeps one web view showing the preview page: loads the full page once and
// afterwards offers only the body for the page to fetch (fetchContent; and,
// when the page's theme CSS changed, sends the new CSS), loads the whole page
// when the page cannot take a body, remembers what arrives while a load is
// running, follows the editor's scroll position,
// passes the page's own scrolling on, and decides what a clicked link does.
// A "coordinator", not a controller: it owns no screen state of its own but
// sequences what its view asks of a web engine it does not own, across the
// engine's asynchronous loads.
class PreviewViewCoordinator : public QObject
{
    Q_OBJECT
public:
    static inline const QString scrollHandlerName = QStringLiteral("scrollHandler");
    static inline const QString bodyHandlerName = QStringLiteral("bodyHandler");

    explicit PreviewViewCoordinator(PreviewEngine &webView, QObject *parent = nullptr);

    // Registers the scroll handler and starts loading the first page (an
    // empty page loads nothing).
    void create(const PreviewViewFields &fields);

    // Applies the owner's current fields.
    void update(const PreviewViewFields &fields);

    // The web view finished loading a page.
    void loadFinished();

    // A message posted by the page to "scrollHandler".
    void receiveScrollMessage(const QVariant &body);
    // A message posted by the page to "bodyHandler": the address of a body
    // it could not fetch. For the newest body, the whole page is loaded.
    void receiveBodyFailure(const QVariant &address);

    // Whether a navigation may go ahead. A clicked link never replaces the
    // page: it scrolls to its fragment, or opens outside for http, https and
    // mailto, or does nothing.
    bool decideNavigation(PreviewEngine::NavigationType type, const QUrl &url);

private:
    // Tests see the last page and the body held back through this one seam.
    friend class PreviewViewCoordinatorProbe;

    void startLoad(const QString &html);
    // Brings the loaded page's CSS in step with a page built with other CSS
    // (a new theme) without reloading it, so the reader keeps their place.
    void restyle(const QString &html);
    // Offers the body (its UTF-8 made here when not given) and has the page
    // fetch it, then scroll to the given position.
    void sendBody(const QString &body, const QByteArray &utf8, const QString &html,
                  std::optional<double> scrollPercent = std::nullopt);
    // Sends a script that changes the loaded page; if the page cannot take
    // it, the whole page is loaded instead.
    void sendUpdate(const QString &script, const QString &html);
    // Loads the whole page in the next turn, unless it is loading already
    // (two changes sent together may both fail: the page is loaded once).
    void loadInstead(const QString &html);
    void sendPendingScroll();
    bool isLoading(const QString &html) const;

    PreviewEngine &m_webView;
    QString m_lastFullHTML;
    QString m_lastBody;
    bool m_initialLoadDone = false;
    std::optional<QString> m_pendingBody;
    QByteArray m_pendingBodyUtf8;
    // The address of the newest body offered to the page and the page it
    // belongs to; empty once a whole page is loaded.
    QUrl m_offeredBody;
    QString m_offeredPage;
    std::optional<double> m_pendingScrollPercent;
    std::function<void(double)> m_onScrollChanged;
    // The page of the load that is running or ran last, and whether any load
    // was ever started.
    QString m_loadingHTML;
    bool m_loadStarted = false;
    // The CSS of the page in the web view, as loaded or restyled since; none
    // for a page that is not a preview page.
    std::optional<QString> m_shownCSS;
};
