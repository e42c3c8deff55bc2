#pragma once

#include "Export/PdfRenderer.h"

#include <QTimer>

class QWebEnginePage;
class QWebEngineProfile;

// Prints a page to PDF with the web engine, off screen. The page is served
// from memory through the page scheme (no size limit, nothing on disk) in a
// private profile that keeps nothing, with script off and a policy that
// fetches nothing from outside. A failed load, a render process that ends and
// a render that outlasts the time limit all end in a failure.
class WebEnginePdfRenderer : public PdfRenderer
{
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 60000;

    explicit WebEnginePdfRenderer(QObject *parent = nullptr);
    ~WebEnginePdfRenderer() override;

    // The time limit for loading and printing together.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    void render(const QString &html, const QSizeF &pageSizeInPoints) override;

    // What a PDF page is served with: no script, styles inline, images and
    // fonts from data addresses only.
    static QString contentSecurityPolicy();

private:
    void onLoadFinished(bool ok);
    void fail(const QString &message);
    void succeed(const QByteArray &pdf);

    int m_timeoutMs = defaultTimeoutMs;
    QSizeF m_pageSize;
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QTimer m_timer;
    bool m_done = false;
};
