/*
 * Blocks every request whose scheme, compared in lower case, is neither the page scheme handler's
 * scheme name nor data.
 */
#include "Export/Views/OwnPagesOnlyInterceptor.h"

#include "Platform/Views/PageSchemeHandler.h"

bool OwnPagesOnlyInterceptor::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QString::fromLatin1(PageSchemeHandler::schemeName()) ||
        scheme == QStringLiteral("data");
}

void OwnPagesOnlyInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!isAllowed(info.requestUrl()))
        info.block(true);
}
