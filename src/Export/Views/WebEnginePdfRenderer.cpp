#include "Export/Views/WebEnginePdfRenderer.h"

#include "Platform/Views/PageSchemeHandler.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// 2 cm in points.
constexpr qreal kMarginPoints = 20.0 / 25.4 * 72.0;

} // namespace

WebEnginePdfRenderer::WebEnginePdfRenderer(QObject *parent)
    : PdfRenderer(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("The PDF was not made within %1 seconds").arg(m_timeoutMs / 1000.0));
    });
}

WebEnginePdfRenderer::~WebEnginePdfRenderer()
{
    // The engine calls a pending print callback when its page goes away; it
    // must find the render over. The page goes before its profile.
    m_done = true;
    delete m_page;
    delete m_profile;
}

QString WebEnginePdfRenderer::contentSecurityPolicy()
{
    return QStringLiteral("default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                          "font-src data:; base-uri 'none'; form-action 'none'");
}

void WebEnginePdfRenderer::render(const QString &html, const QSizeF &pageSizeInPoints)
{
    if (m_page) {
        fail(QStringLiteral("A PDF renderer prints one page only"));
        return;
    }
    m_pageSize = pageSizeInPoints;
    // A profile without a storage name keeps nothing on disk.
    m_profile = new QWebEngineProfile();
    m_page = new QWebEnginePage(m_profile);
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);

    connect(m_page, &QWebEnginePage::loadFinished, this, &WebEnginePdfRenderer::onLoadFinished);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                fail(QStringLiteral("The page renderer stopped before the PDF was made"));
            });

    PageSchemeHandler *handler = PageSchemeHandler::forProfile(m_profile);
    const QUrl url = handler->publish(html, contentSecurityPolicy());
    m_timer.start(m_timeoutMs);
    m_page->load(url);
}

void WebEnginePdfRenderer::onLoadFinished(bool ok)
{
    if (m_done)
        return;
    if (!ok) {
        fail(QStringLiteral("The page for the PDF could not be loaded"));
        return;
    }
    const QPageLayout layout(QPageSize(m_pageSize, QPageSize::Point), QPageLayout::Portrait,
                             QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints),
                             QPageLayout::Point);
    m_page->printToPdf(
        [this](const QByteArray &pdf) {
            if (pdf.isEmpty())
                fail(QStringLiteral("PDF creation failed"));
            else
                succeed(pdf);
        },
        layout);
}

void WebEnginePdfRenderer::fail(const QString &message)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    emit finished(ExportResult::failure(message));
}

void WebEnginePdfRenderer::succeed(const QByteArray &pdf)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    emit finished(ExportResult::success(pdf));
}
