#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;
class QWebEngineUrlRequestJob;

// Serves the pages our web views show from memory under a scheme of our own.
// Loading a page through an address avoids the size limit of loading it from
// a string, and lets every page be served with its Content-Security-Policy.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static QByteArray schemeName();

    // Makes the scheme known to the web engine. Call it in main() before the
    // QApplication is created (the engine reads its schemes only then).
    static void registerScheme();

    // The handler of the profile, installed on first use.
    static PageSchemeHandler *forProfile(QWebEngineProfile *profile);

    // Keeps a page to be served and returns its address. The page is served
    // with the given policy until it is withdrawn.
    QUrl publish(const QString &html, const QString &contentSecurityPolicy);
    void withdraw(const QUrl &url);
    // Whether a page is still served under that address.
    bool holdsPage(const QUrl &url) const;

    // Keeps a page's new body, as UTF-8, for one of our own pages to fetch
    // once, and returns its address. The bytes are handed to the engine as
    // they are (no copy on this thread) and forgotten as soon as they are
    // fetched or withdrawn. Only a script of a page served under this
    // scheme may fetch them; they are never shown as a page of their own.
    QUrl offerBody(const QByteArray &utf8);
    void withdrawBody(const QUrl &url);
    // Whether a body is still kept under that address.
    bool holdsBody(const QUrl &url) const;

    // The bytes sent for a page. Where the web engine cannot send response
    // headers from a scheme handler, the policy travels as the first element
    // of the head instead, which browsers apply just the same.
    static QByteArray servedDocument(const QByteArray &html,
                                     const QByteArray &contentSecurityPolicy);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    explicit PageSchemeHandler(QObject *parent);

    struct Page
    {
        QByteArray html;
        QByteArray contentSecurityPolicy;
    };
    // Answers a request for an offered body; false when the address is
    // not one.
    bool serveBody(QWebEngineUrlRequestJob *job);

    QHash<QString, Page> m_pages;
    QHash<QString, QByteArray> m_bodies;
};
