#pragma once

#include "Export/PdfRenderer.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

class PageSchemeHandler;
class PdfWebPage;

// Prints a page to PDF with the web engine, off screen, on a page lent by a
// PdfPrintEngine (which makes the renderer and takes the page back). The page is served from memory
// through the page scheme (no size limit, nothing on disk), with script off, a policy that fetches
// nothing from outside, and no way off the page: navigations away (a
// refresh written into the note among them) are refused and every request
// but our own is blocked. A failed load, a render process that ends and a
// render that outlasts the time limit all end in a failure.
class WebEnginePdfRenderer : public PdfRenderer
{
    Q_OBJECT
public:
    // Well beyond the longest note a PDF is made of on a busy machine.
    static constexpr int defaultTimeoutMs = 120000;

    // Prints on the page; leaves it alone once finished or gone.
    explicit WebEnginePdfRenderer(PdfWebPage &page, QObject *parent = nullptr);
    ~WebEnginePdfRenderer() override;

    // The time limit for loading and printing together.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    void render(const QString &html, const QSizeF &pageSizeInPoints, qreal marginInPoints) override;

    // What a PDF page is served with: no script, styles inline, images and
    // fonts from data addresses only.
    static QString contentSecurityPolicy();

    // The page as it is loaded to be printed: the same page, with a style
    // at the start of its head that leaves its body out of screen media.
    // The page is never shown, yet the engine would style and lay out all
    // of it for the screen on load, and again before and after it prints;
    // for a long note that is a third of the time the PDF takes. Print
    // media, and so the PDF, stays exactly as it was. A page without a
    // head, or with a style that fetches something (a font, a picture), is
    // loaded as it is.
    static QString printOnly(const QString &html);

private:
    void onLoadFinished(bool ok);
    void fail(const QString &message);
    void succeed(const QByteArray &pdf);
    // Ends the use of the page and of its address.
    void releasePage();

    QPointer<PdfWebPage> m_page;
    QPointer<PageSchemeHandler> m_pages;
    QUrl m_url;
    int m_timeoutMs = defaultTimeoutMs;
    QSizeF m_pageSize;
    qreal m_margin = 0;
    QTimer m_timer;
    bool m_started = false;
    bool m_printing = false;
    bool m_done = false;
};
