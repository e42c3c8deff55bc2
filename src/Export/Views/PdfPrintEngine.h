#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class OwnPagesOnlyInterceptor;
class PdfRenderer;
class PdfWebPage;
class QWebEngineProfile;

// The web engine's side of PDF exports, kept for a whole session: one
// private profile that keeps nothing on disk and reaches no network, and the
// page that prints, kept from one export to the next, so only the first
// export pays for making them. The renderer process behind the page is
// started anew by every load all the same; printing itself is most of an
// export's time. Main thread only.
//
// The engine owns every page and decides when each goes. It lends a page to
// each renderer it makes and takes it back when the renderer is done: kept
// for the next print after one that succeeded, dropped otherwise. Each loan
// is given back once: a renderer that goes after its page was lent to the
// next renderer gives back nothing (its loan is over), so it never takes
// the page from the print running on it. The web
// engine stops the whole program when a page (or its profile) goes in the
// middle of starting a print, so a dropped page that prints goes only once
// its print has answered, and the engine itself likewise (deleteWhenIdle).
class PdfPrintEngine : public QObject
{
    Q_OBJECT
public:
    explicit PdfPrintEngine(QObject *parent = nullptr);
    ~PdfPrintEngine() override;

    // A renderer for one export, printing on a page lent by this engine; the
    // page comes back when the renderer finishes or goes.
    PdfRenderer *makeRenderer();

    // The profile every page prints with, made on first use.
    QWebEngineProfile *profile();

    // Deletes the engine once none of its pages is printing.
    void deleteWhenIdle();

private:
    // The kept page when there is one, else a new one.
    PdfWebPage *freePage();
    // A loan ends once: its page comes back (later returns are ignored).
    void takeBack(quint64 loan, bool reusable);
    void drop(PdfWebPage *page);

    QWebEngineProfile *m_profile = nullptr;
    OwnPagesOnlyInterceptor *m_interceptor = nullptr;
    PdfWebPage *m_kept = nullptr;
    // The pages lent out, by loan; a page lent again is another loan.
    QHash<quint64, QPointer<PdfWebPage>> m_loans;
    quint64 m_lastLoan = 0;
};
