/*
 * Lends pages built on one lazily made profile to renderers and takes them back, keyed by loan
 * numbers. makeRenderer takes a page from freePage, records the loan and ties the renderer's
 * finished and destroyed signals to takeBack. takeBack clears the page's allowed address, then
 * either keeps it as the one spare page or hands it to drop, which defers deletion past any print
 * in progress. deleteWhenIdle waits in the same way before deleting the engine itself.
 */
#include "Export/Views/PdfPrintEngine.h"

#include "Export/Views/OwnPagesOnlyInterceptor.h"
#include "Export/Views/PdfWebPage.h"
#include "Export/Views/WebEnginePdfRenderer.h"
#include "Platform/Views/PageSchemeHandler.h"

#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

PdfPrintEngine::PdfPrintEngine(QObject *parent)
    : QObject(parent)
{
}

PdfPrintEngine::~PdfPrintEngine()
{
    // Pages go before their profile, and the profile before the interceptor
    // it calls.
    const QList<PdfWebPage *> pages = findChildren<PdfWebPage *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(pages);
    delete m_profile;
    delete m_interceptor;
}

PdfRenderer *PdfPrintEngine::makeRenderer()
{
    PdfWebPage *page = freePage();
    // Each call gets a fresh number (1, 2, 3 ...), so a stale return for an earlier loan finds no
    // entry in m_loans.
    const quint64 loan = ++m_lastLoan;
    m_loans.insert(loan, page);
    auto *renderer = new WebEnginePdfRenderer(*page);
    // Connected before anyone else can listen, so the page is back (and the
    // kept page free again) before whoever started the print hears the end.
    connect(renderer, &PdfRenderer::finished, this,
            [this, loan](const ExportResult &result) { takeBack(loan, result.succeeded()); });
    // A renderer deleted before it finishes returns the page as not reusable; one deleted after
    // finishing finds its loan already taken and does nothing.
    connect(renderer, &QObject::destroyed, this, [this, loan] { takeBack(loan, false); });
    return renderer;
}

QWebEngineProfile *PdfPrintEngine::profile()
{
    if (m_profile)
        return m_profile;
    // A profile without a storage name keeps nothing on disk.
    m_profile = new QWebEngineProfile;
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    // The interceptor has no parent; the destructor deletes it after the profile that calls it.
    m_interceptor = new OwnPagesOnlyInterceptor;
    m_profile->setUrlRequestInterceptor(m_interceptor);
    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // The result is not kept here; each renderer asks forProfile again for this profile's handler.
    PageSchemeHandler::forProfile(m_profile);
    return m_profile;
}

PdfWebPage *PdfPrintEngine::freePage()
{
    if (PdfWebPage *page = m_kept) {
        m_kept = nullptr;
        return page;
    }
    // Pages are the engine's children, which is how the destructor and deleteWhenIdle find them
    // with findChildren.
    return new PdfWebPage(profile(), this);
}

void PdfPrintEngine::takeBack(quint64 loan, bool reusable)
{
    // take removes the entry, so a second return for the same loan finds nothing; the QPointer is
    // also null if the page was already deleted.
    const QPointer<PdfWebPage> page = m_loans.take(loan);
    if (!page)
        return;
    // With an empty allowed address, the idle page accepts no navigation until the next renderer
    // sets one.
    page->allowOnly(QUrl());
    // Only one page is kept; if there is already a spare page, or the print failed, this one is
    // dropped. Clearing the history leaves the kept page nothing from the last export.
    if (reusable && !m_kept) {
        page->history()->clear();
        m_kept = page;
        return;
    }
    drop(page);
}

void PdfPrintEngine::drop(PdfWebPage *page)
{
    // Later, not now, in any case: the page may be in the middle of one of
    // its own signals.
    if (page->isPrinting())
        connect(page, &PdfWebPage::printEnded, page, &QObject::deleteLater);
    else
        page->deleteLater();
}

void PdfPrintEngine::deleteWhenIdle()
{
    const QList<PdfWebPage *> pages = findChildren<PdfWebPage *>(Qt::FindDirectChildrenOnly);
    for (PdfWebPage *page : pages) {
        if (page->isPrinting()) {
            // UniqueConnection stops repeated calls from connecting the same page twice; each
            // printEnded reruns the scan, so the engine goes only once a scan finds no page
            // printing.
            connect(page, &PdfWebPage::printEnded, this, &PdfPrintEngine::deleteWhenIdle,
                    Qt::UniqueConnection);
            return;
        }
    }
    deleteLater();
}
