/*
 * Builds request addresses as encoded text rather than through QUrl's path setters.
 */
#include "Assistant/Providers/AIEndpoint.h"

QUrl AIEndpoint::address(const QUrl &vendorHost, const QString &encodedPath,
                         const QString &query) const
{
    QByteArray text = (baseURL.isEmpty() ? vendorHost : baseURL).toEncoded();
    while (text.endsWith('/'))
        text.chop(1);
    text += encodedPath.toUtf8();
    if (!query.isEmpty())
        text += '?' + query.toUtf8();
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}
