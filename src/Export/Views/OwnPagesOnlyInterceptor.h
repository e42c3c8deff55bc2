#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Lets a profile's pages load only what we serve them ourselves, through the
// page scheme, and what they carry inline as data addresses. Every other
// request (the web, files, anything a note names) is blocked before it
// leaves the engine.
class OwnPagesOnlyInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    static bool isAllowed(const QUrl &url);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
