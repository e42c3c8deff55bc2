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
    QHash<QString, Page> m_pages;
};
