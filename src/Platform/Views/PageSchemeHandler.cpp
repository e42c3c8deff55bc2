/*
 * Serves HTML pages and one-off text bodies to the web engine from two in-memory tables under the
 * qfpage scheme. The scheme is registered once, before the application object exists, and
 * forProfile installs at most one handler per profile. publish and offerBody store their bytes
 * under fresh UUID keys and return addresses whose path is that key. requestStarted denies methods
 * other than GET and HEAD, passes body/ paths to serveBody and otherwise replies with the page's
 * HTML under its policy. A page stays until it is withdrawn; a body is erased as soon as it is
 * served.
 */
#include "Platform/Views/PageSchemeHandler.h"

#include <QBuffer>
#include <QMultiMap>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QtGlobal>

namespace {

// Pages are only ever read; nothing is posted to them.
bool isReadRequest(const QByteArray &method)
{
    return method == "GET" || method == "HEAD";
}

// Bodies live under their own path so that no page's key can name one.
const QString kBodyPrefix = QStringLiteral("body/");

} // namespace

QByteArray PageSchemeHandler::schemeName()
{
    return QByteArrayLiteral("qfpage");
}

void PageSchemeHandler::registerScheme()
{
    // On a second call the scheme is already known by this name, so the function returns without
    // registering it again.
    if (QWebEngineUrlScheme::schemeByName(schemeName()).name() == schemeName())
        return;
    QWebEngineUrlScheme scheme(schemeName());
    // Path syntax gives addresses with no host, so url.path() returns exactly the key that publish
    // and offerBody set.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PageSchemeHandler *PageSchemeHandler::forProfile(QWebEngineProfile *profile)
{
    const QWebEngineUrlSchemeHandler *installed = profile->urlSchemeHandler(schemeName());
    // A handler already installed under the name is reused; if it is not a PageSchemeHandler,
    // qobject_cast yields null, and so does this function.
    if (installed)
        return const_cast<PageSchemeHandler *>(qobject_cast<const PageSchemeHandler *>(installed));
    // The profile is the parent, so the handler lives as long as the profile.
    auto *handler = new PageSchemeHandler(profile);
    profile->installUrlSchemeHandler(schemeName(), handler);
    return handler;
}

PageSchemeHandler::PageSchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

QUrl PageSchemeHandler::publish(const QString &html, const QString &contentSecurityPolicy)
{
    // Each call gets a new UUID, so publishing the same HTML twice gives two entries and two
    // addresses.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_pages.insert(key, Page{html.toUtf8(), contentSecurityPolicy.toUtf8()});
    QUrl url;
    url.setScheme(QString::fromLatin1(schemeName()));
    url.setPath(key);
    return url;
}

void PageSchemeHandler::withdraw(const QUrl &url)
{
    // Withdrawing an address that holds nothing has no effect.
    m_pages.remove(url.path());
}

bool PageSchemeHandler::holdsPage(const QUrl &url) const
{
    return m_pages.contains(url.path());
}

QUrl PageSchemeHandler::offerBody(const QByteArray &utf8)
{
    // The body/ prefix is what lets requestStarted send the request to serveBody, and it keeps
    // body keys apart from page keys.
    const QString key = kBodyPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_bodies.insert(key, utf8);
    QUrl url;
    url.setScheme(QString::fromLatin1(schemeName()));
    url.setPath(key);
    return url;
}

void PageSchemeHandler::withdrawBody(const QUrl &url)
{
    m_bodies.remove(url.path());
}

bool PageSchemeHandler::holdsBody(const QUrl &url) const
{
    return m_bodies.contains(url.path());
}

QByteArray PageSchemeHandler::servedDocument(const QByteArray &html,
                                             const QByteArray &contentSecurityPolicy)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // From Qt 6.6, requestStarted sends the policy as a response header, so the HTML is served
    // unchanged.
    Q_UNUSED(contentSecurityPolicy);
    return html;
#else
    if (contentSecurityPolicy.isEmpty())
        return html;
    // The policy is HTML-escaped, so a quote in it cannot end the content attribute.
    const QByteArray meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
        QString::fromUtf8(contentSecurityPolicy).toHtmlEscaped().toUtf8() + "\">";
    // The lowercased copy is used only to find the position, and it has the same length; "<HEAD>"
    // at index 20 puts the meta at index 26, just after the tag.
    const qsizetype head = html.toLower().indexOf("<head>");
    // With no head element, the meta goes in front of the whole document.
    if (head < 0)
        return meta + html;
    QByteArray document = html;
    document.insert(head + 6, meta);
    return document;
#endif
}

bool PageSchemeHandler::serveBody(QWebEngineUrlRequestJob *job)
{
    const QString key = job->requestUrl().path();
    if (!key.startsWith(kBodyPrefix))
        return false;
    // A body is fetched by the script of a page of ours, never opened as a
    // page (which has no initiator) nor asked for by anything else.
    if (job->requestMethod() != "GET" ||
        job->initiator().scheme() != QString::fromLatin1(schemeName())) {
        // Requests are denied when they are not GET (HEAD included) or when they are not started
        // from a qfpage page; a top-level load has no such initiator.
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return true;
    }
    const auto body = m_bodies.constFind(key);
    if (body == m_bodies.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return true;
    }
    // The buffer is parented to the job, so it is freed along with the job.
    auto *buffer = new QBuffer(job);
    buffer->setData(*body);
    // Because the entry is erased once its bytes are in the buffer, a second fetch of the same
    // address gets UrlNotFound.
    m_bodies.erase(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/plain;charset=utf-8"), buffer);
    return true;
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    // This check comes before any lookup, so a POST is denied even for an unknown address.
    if (!isReadRequest(job->requestMethod())) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // A body/ path never reaches the page lookup, whatever the outcome of serveBody.
    if (serveBody(job))
        return;
    const auto page = m_pages.constFind(job->requestUrl().path());
    if (page == m_pages.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    QMultiMap<QByteArray, QByteArray> headers;
    headers.insert(QByteArrayLiteral("Content-Security-Policy"), page->contentSecurityPolicy);
    job->setAdditionalResponseHeaders(headers);
#endif
    auto *buffer = new QBuffer(job);
    buffer->setData(servedDocument(page->html, page->contentSecurityPolicy));
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html"), buffer);
}
