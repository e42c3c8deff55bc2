/*
 * Allows navigation only to one main-frame address, refuses new windows, and wraps printToPdf so
 * the printing flag is cleared before the caller's callback runs and printEnded follows it.
 */
#include "Export/Views/PdfWebPage.h"

#include <QPageLayout>
#include <QPointer>

#include <utility>

PdfWebPage::PdfWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool PdfWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    // An empty allowed address refuses everything, even an empty url.
    return isMainFrame && !m_allowed.isEmpty() && url == m_allowed;
}

QWebEnginePage *PdfWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    return nullptr;
}

void PdfWebPage::print(const QPageLayout &layout, std::function<void(const QByteArray &pdf)> done)
{
    m_printing = true;
    printToPdf(
        [self = QPointer<PdfWebPage>(this), done = std::move(done)](const QByteArray &pdf) {
            if (!self)
                return;
            self->m_printing = false;
            done(pdf);
            // Checked again because done may have deleted the page.
            if (self)
                emit self->printEnded();
        },
        layout);
}
