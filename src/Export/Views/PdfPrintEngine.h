#pragma once

#include <QObject>

class OwnPagesOnlyInterceptor;
class PdfRenderer;
class PdfWebPage;
class QWebEngineProfile;

// The web engine's side of PDF exports, kept for a whole session: one
// private profile that keeps nothing on disk and reaches no network, and the
// page that prints, kept from one export to the next, so only the first
// export pays for making them. The renderer process behind the page is
// started anew by every load all the same; printing itself is most of an
// export's time. Main thread only; it must outlive the renderers it makes.
class PdfPrintEngine : public QObject
{
    Q_OBJECT
public:
    explicit PdfPrintEngine(QObject *parent = nullptr);
    ~PdfPrintEngine() override;

    // A renderer for one export that prints with this engine.
    PdfRenderer *makeRenderer();

    // The page for one print: the kept page when it is free, else a new
    // one. The caller gives it back when the print is over.
    PdfWebPage *takePage();
    // A page that printed well is kept for the next print (one at most);
    // any other page is dropped, with whatever it was still doing.
    void givePageBack(PdfWebPage *page, bool reusable);

    QWebEngineProfile *profile();

    // Deletes the engine once none of its pages is printing (a page cannot
    // go in the middle of a print, nor its profile before it).
    void deleteWhenIdle();

private:
    QWebEngineProfile *m_profile = nullptr;
    OwnPagesOnlyInterceptor *m_interceptor = nullptr;
    PdfWebPage *m_kept = nullptr;
};
