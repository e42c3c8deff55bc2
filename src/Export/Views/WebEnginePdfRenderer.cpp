#include "Export/Views/WebEnginePdfRenderer.h"

#include "Export/Views/PdfWebPage.h"
#include "Platform/Views/PageSchemeHandler.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>

WebEnginePdfRenderer::WebEnginePdfRenderer(PdfWebPage &page, QObject *parent)
    : PdfRenderer(parent)
    , m_page(&page)
    , m_pages(PageSchemeHandler::forProfile(page.profile()))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("The PDF was not made within %1 seconds").arg(m_timeoutMs / 1000.0));
    });
}

WebEnginePdfRenderer::~WebEnginePdfRenderer()
{
    // A print still pending finds the render over.
    m_done = true;
    releasePage();
}

QString WebEnginePdfRenderer::contentSecurityPolicy()
{
    return QStringLiteral("default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                          "font-src data:; base-uri 'none'; form-action 'none'");
}

QString WebEnginePdfRenderer::printOnly(const QString &html)
{
    static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"),
                                         QRegularExpression::CaseInsensitiveOption);
    // What a style fetches (a font, a background picture) is only fetched
    // once the element is styled for display; left out of the screen, it
    // would still be on its way when the page prints, and be missing from
    // the PDF. Such a page is loaded as it is.
    if (html.contains(QStringLiteral("url("), Qt::CaseInsensitive) ||
        html.contains(QStringLiteral("@font-face"), Qt::CaseInsensitive))
        return html;
    const QRegularExpressionMatch match = head.match(html);
    if (!match.hasMatch())
        return html;
    QString page = html;
    page.insert(match.capturedEnd(),
                QStringLiteral("<style media=\"screen\">body { display: none !important; }"
                               "</style>"));
    return page;
}

void WebEnginePdfRenderer::render(const QString &html, const QSizeF &pageSizeInPoints,
                                  qreal marginInPoints)
{
    if (m_started) {
        fail(QStringLiteral("A PDF renderer prints one page only"));
        return;
    }
    m_started = true;
    if (!m_page || !m_pages) {
        fail(QStringLiteral("The PDF engine is gone"));
        return;
    }
    m_pageSize = pageSizeInPoints;
    m_margin = marginInPoints;
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebEnginePdfRenderer::onLoadFinished);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                fail(QStringLiteral("The page renderer stopped before the PDF was made"));
            });

    m_url = m_pages->publish(printOnly(html), contentSecurityPolicy());
    m_page->allowOnly(m_url);
    m_timer.start(m_timeoutMs);
    m_page->load(m_url);
}

void WebEnginePdfRenderer::onLoadFinished(bool ok)
{
    // Once the page has loaded, it stays: what it tries after that (a
    // refresh, say) is refused, and the refusal ends nothing.
    if (m_done || m_printing)
        return;
    if (m_pages)
        m_pages->withdraw(m_url);
    if (!ok) {
        fail(QStringLiteral("The page for the PDF could not be loaded"));
        return;
    }
    m_printing = true;
    m_page->allowOnly(QUrl());
    const QPageLayout layout(QPageSize(m_pageSize, QPageSize::Point), QPageLayout::Portrait,
                             QMarginsF(m_margin, m_margin, m_margin, m_margin), QPageLayout::Point);
    // The page may outlive this renderer and answer after it is gone.
    m_page->print(layout, [self = QPointer<WebEnginePdfRenderer>(this)](const QByteArray &pdf) {
        if (!self)
            return;
        if (pdf.isEmpty())
            self->fail(QStringLiteral("PDF creation failed"));
        else
            self->succeed(pdf);
    });
}

void WebEnginePdfRenderer::releasePage()
{
    if (m_pages && !m_url.isEmpty())
        m_pages->withdraw(m_url);
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = nullptr;
}

void WebEnginePdfRenderer::fail(const QString &message)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    releasePage();
    emit finished(ExportResult::failure(message));
}

void WebEnginePdfRenderer::succeed(const QByteArray &pdf)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    releasePage();
    emit finished(ExportResult::success(pdf));
}
