#include "Export/Views/PdfWebPage.h"

PdfWebPage::PdfWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool PdfWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    return isMainFrame && !m_allowed.isEmpty() && url == m_allowed;
}

QWebEnginePage *PdfWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    return nullptr;
}
