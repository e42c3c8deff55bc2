/*
 * Drives a web engine it does not own. The first page loads whole; later pages reach it only as a
 * body the page fetches, plus replacement CSS when the theme changed. Updates that arrive during a
 * load are held in the pending fields, and loadFinished applies them. Scroll and body-failure
 * messages come back through the handlers registered in create. A script the page cannot run, or a
 * newest body it cannot fetch, falls back to loading the whole page in a later event-loop turn.
 */
#include "Preview/PreviewViewCoordinator.h"

#include "Base/Log.h"
#include "Platform/StrictUtf8.h"
#include "Preview/PreviewPage.h"
#include "Preview/PreviewScripts.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

PreviewViewCoordinator::PreviewViewCoordinator(PreviewEngine &webView, QObject *parent)
    : QObject(parent)
    , m_webView(webView)
{
}

void PreviewViewCoordinator::create(const PreviewViewFields &fields)
{
    // The engine may deliver messages after this coordinator is gone, so each handler holds a
    // guarded pointer and drops messages once it is null.
    QPointer<PreviewViewCoordinator> self(this);
    m_webView.registerMessageHandler(scrollHandlerName, [self](const QVariant &body) {
        if (self)
            self->receiveScrollMessage(body);
    });
    m_webView.registerMessageHandler(bodyHandlerName, [self](const QVariant &address) {
        if (self)
            self->receiveBodyFailure(address);
    });
    m_initialLoadDone = false;
    if (!fields.html.isEmpty())
        startLoad(fields.html);
}

void PreviewViewCoordinator::update(const PreviewViewFields &fields)
{
    m_onScrollChanged = fields.onScrollChanged;

    if (m_initialLoadDone) {
        if (!fields.bodyHTML.isEmpty()) {
            // A changed page with a body never reloads a loaded page: a new
            // theme reaches it as its CSS alone.
            restyle(fields.html);
            if (fields.bodyHTML != m_lastBody) {
                m_lastBody = fields.bodyHTML;
                sendBody(fields.bodyHTML, fields.bodyUtf8, fields.html);
            }
        } else if (fields.html != m_lastFullHTML) {
            startLoad(fields.html);
            return;
        }
        // Only an editor-side move is pushed into the page, so a position the preview reported
        // itself is not sent back to it.
        if (fields.scrollSource == ScrollSource::editor)
            m_webView.evaluateScript(PreviewScripts::scrollToPercent(fields.scrollPercent));
        return;
    }

    if (!m_loadStarted) {
        // Created without a page: the first real page starts the first load.
        if (!fields.html.isEmpty())
            startLoad(fields.html);
        return;
    }
    // While a load runs, only the newest page is kept. Its body, UTF-8 and scroll position wait
    // for loadFinished, and an unchanged page leaves the held values as they were.
    if (fields.html != m_lastFullHTML) {
        m_lastFullHTML = fields.html;
        m_pendingBody = fields.bodyHTML;
        m_pendingBodyUtf8 = fields.bodyUtf8;
        m_pendingScrollPercent = fields.scrollPercent;
    }
}

void PreviewViewCoordinator::loadFinished()
{
    m_initialLoadDone = true;

    // A set optional means a page arrived during the load. An empty string inside it marks an
    // owner that sends no bodies.
    if (m_pendingBody) {
        const QString body = *m_pendingBody;
        const QByteArray utf8 = m_pendingBodyUtf8;
        m_pendingBody.reset();
        m_pendingBodyUtf8.clear();
        if (body.isEmpty()) {
            // An owner without a body reloads whole pages. Sending it an empty
            // body would blank the content, and the page it asked for while
            // the load ran would never show: load that page instead.
            if (m_lastFullHTML != m_loadingHTML) {
                startLoad(m_lastFullHTML);
                return;
            }
            // The newest page is the one just loaded, so only its held scroll position remains to
            // apply.
            sendPendingScroll();
            return;
        }
        // The page asked for while the load ran may carry other CSS (the
        // theme changed meanwhile).
        restyle(m_lastFullHTML);
        m_lastBody = body;
        // The page scrolls once the body is in place.
        const std::optional<double> scroll = m_pendingScrollPercent;
        m_pendingScrollPercent.reset();
        sendBody(body, utf8, m_lastFullHTML, scroll);
        return;
    }
    sendPendingScroll();
}

void PreviewViewCoordinator::receiveScrollMessage(const QVariant &body)
{
    // Only numeric variants are taken. A string or any other value the page posts is ignored, not
    // converted.
    switch (body.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return;
    }
    double value = body.toDouble();
    if (std::isnan(value))
        return;
    // Clamped to 0..1: for example -0.2 becomes 0.0 and 1.7 becomes 1.0.
    if (value <= 0.0)
        value = 0.0;
    else if (value > 1.0)
        value = 1.0;

    // The owner's callback runs in a later turn, not inside the message delivery. The timer's
    // context drops it if the coordinator is destroyed first, and it reads the callback stored at
    // that time.
    QTimer::singleShot(0, this, [this, value] {
        if (m_onScrollChanged)
            m_onScrollChanged(value);
    });
}

void PreviewViewCoordinator::receiveBodyFailure(const QVariant &address)
{
    // An older body the page gave up for a newer one is no failure.
    if (address.typeId() != QMetaType::QString || m_offeredBody.isEmpty() ||
        address.toString() != m_offeredBody.toString(QUrl::FullyEncoded)) {
        return;
    }
    Log::line(QStringLiteral("The preview could not fetch its new body"));
    loadInstead(m_offeredPage);
}

bool PreviewViewCoordinator::decideNavigation(PreviewEngine::NavigationType type, const QUrl &url)
{
    if (type != PreviewEngine::NavigationType::linkActivated)
        return true;
    if (url.isEmpty())
        return false;

    // A literal '#' is looked for first, then an encoded "%23". For "x#sec%20two" the raw text
    // "sec%20two" decodes to "sec two". Bytes that are not valid UTF-8 leave the raw text.
    const QString text = url.toString(QUrl::FullyEncoded);
    qsizetype fragmentStart = -1;
    if (const qsizetype hash = text.indexOf(QLatin1Char('#')); hash >= 0) {
        fragmentStart = hash + 1;
    } else if (const qsizetype encoded = text.indexOf(QLatin1String("%23")); encoded >= 0) {
        fragmentStart = encoded + 3;
    }
    if (fragmentStart >= 0) {
        const QString raw = text.mid(fragmentStart);
        const QString fragment =
            StrictUtf8::decode(QByteArray::fromPercentEncoding(raw.toUtf8())).value_or(raw);
        // An empty fragment, as in "x#", falls through to the scheme check.
        if (!fragment.isEmpty()) {
            m_webView.evaluateScript(PreviewScripts::scrollToFragment(fragment));
            return false;
        }
    }

    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        m_webView.openExternally(url);
    }
    // Every clicked link is refused in the web view; only the fragment scroll or the external open
    // above has any effect.
    return false;
}

void PreviewViewCoordinator::startLoad(const QString &html)
{
    m_lastFullHTML = html;
    m_loadingHTML = html;
    m_loadStarted = true;
    m_initialLoadDone = false;
    m_shownCSS = PreviewPage::css(html);
    // Clearing the offered body makes a late failure report for an older body match nothing.
    m_offeredBody.clear();
    m_offeredPage.clear();
    m_webView.loadPage(html);
}

void PreviewViewCoordinator::restyle(const QString &html)
{
    const std::optional<QString> css = PreviewPage::css(html);
    // Nothing is sent when either page carries no preview CSS or the CSS is unchanged.
    if (!css || !m_shownCSS || *css == *m_shownCSS)
        return;
    m_shownCSS = css;
    sendUpdate(PreviewScripts::replaceThemeCSS(*css), html);
}

void PreviewViewCoordinator::sendBody(const QString &body, const QByteArray &utf8,
                                      const QString &html, std::optional<double> scrollPercent)
{
    m_offeredBody = m_webView.offerBody(utf8.isEmpty() ? body.toUtf8() : utf8);
    // Kept so that a failure report for this address loads this very page whole.
    m_offeredPage = html;
    sendUpdate(PreviewScripts::fetchContent(m_offeredBody, scrollPercent), html);
}

void PreviewViewCoordinator::sendUpdate(const QString &script, const QString &html)
{
    QPointer<PreviewViewCoordinator> self(this);
    m_webView.evaluateScript(script,
                             [self, html](const std::optional<QString> &error) {
                                 if (!error)
                                     return;
                                 Log::line(QStringLiteral("JS update failed: ") + *error);
                                 // The page could not take the change: show the whole page instead.
                                 if (self)
                                     self->loadInstead(html);
                             });
}

void PreviewViewCoordinator::loadInstead(const QString &html)
{
    QPointer<PreviewViewCoordinator> self(this);
    QTimer::singleShot(0, this, [self, html] {
        // Only a load already running for this same html stops it; a load of another page is
        // replaced.
        if (self && !self->isLoading(html))
            self->startLoad(html);
    });
}

bool PreviewViewCoordinator::isLoading(const QString &html) const
{
    // True only between startLoad and the matching loadFinished.
    return m_loadStarted && !m_initialLoadDone && m_loadingHTML == html;
}

void PreviewViewCoordinator::sendPendingScroll()
{
    if (!m_pendingScrollPercent)
        return;
    const double percent = *m_pendingScrollPercent;
    m_pendingScrollPercent.reset();
    m_webView.evaluateScript(PreviewScripts::scrollToPercent(percent));
}
