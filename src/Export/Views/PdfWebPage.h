#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QPageLayout;

// The page a PDF is printed from. It goes only where it is sent: to the one
// address it was given, and nowhere after that page has loaded. A link, a
// redirect, a refresh written into the note, a frame or a new window all
// stay where they are.
class PdfWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    PdfWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // The one address the page may load next; an empty one allows none.
    void allowOnly(const QUrl &url) { m_allowed = url; }

    // Prints the loaded page; `done` gets the PDF, empty on failure.
    void print(const QPageLayout &layout, std::function<void(const QByteArray &pdf)> done);
    bool isPrinting() const { return m_printing; }

signals:
    void printEnded();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QUrl m_allowed;
    bool m_printing = false;
};
