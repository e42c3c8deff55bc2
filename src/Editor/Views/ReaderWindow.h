#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <functional>

class PageSchemeHandler;

// The reader's window: a web view showing one reader page, served with the
// preview's Content-Security-Policy and with script switched off. Clicked
// links never replace the page; web and mail addresses go to the opener.
// Closing hides the window for the next opening and stops serving its page.
class ReaderWindow : public QWebEngineView
{
    Q_OBJECT
public:
    using ExternalOpener = std::function<void(const QUrl &)>;

    explicit ReaderWindow(ExternalOpener opener, QWidget *parent = nullptr);
    ~ReaderWindow() override;

    void showPage(const QString &html);

    // The colour behind the page, seen before the page paints its own
    // background; always opaque.
    void setPageBackground(QColor color);
    const QUrl &pageUrl() const { return m_pageUrl; }

    // What a navigation does: true lets the engine follow it (only the load
    // of the page itself); a clicked link is handed to the opener when it
    // may open outside and is never followed.
    bool acceptNavigation(const QUrl &url, bool linkClicked, bool isMainFrame);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void takeDownPage();

    ExternalOpener m_opener;
    PageSchemeHandler *m_schemeHandler = nullptr;
    QUrl m_pageUrl;
};
