#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class ReaderWindow;
class ThemeManager;

// Shows the open note laid out for reading in a window of its own. There is
// one reader window at a time: showing again while it is on screen puts the
// new page in it (keeping its title) and raises it; once it was closed, the
// next show opens it afresh: 800 × 900, centred, unzoomed, with the new
// title. A window on screen follows a change of theme at once. Made once by
// the application and handed to the editor.
//
// The window is made once and kept: making it (its web view, its page, its
// native window and their first drawing) holds the window thread far longer
// than showing it. Closed, it is hidden and its page emptied, so it holds no
// note. prepareWindow() makes it ahead, while the user is idle.
class ReaderWindowController : public QObject
{
    Q_OBJECT
public:
    using ExternalOpener = std::function<void(const QUrl &)>;

    explicit ReaderWindowController(ThemeManager &themes, QObject *parent = nullptr);
    ~ReaderWindowController() override;

    // The body HTML of the note (rendered, images embedded) and its title.
    void show(const QString &bodyHTML, const QString &title);

    // The reader page for a body, with the current theme.
    QString readerPage(const QString &bodyHTML) const;

    // The window on screen; none before the first show and once it was
    // closed.
    ReaderWindow *window() const;

    // Makes the window now, hidden, with an empty page, and draws it once
    // off the screen (then windowPrepared() is sent), unless it was made
    // already.
    void prepareWindow();

    // Where clicked web and mail links go; the desktop's default
    // application unless a test sets another.
    void setExternalOpener(ExternalOpener opener);

signals:
    void windowPrepared();

private:
    void showCurrentPage();
    void makeWindow();
    void emptyPage();

    ThemeManager &m_themes;
    QPointer<ReaderWindow> m_window;
    ExternalOpener m_opener;
    // The body last shown, for showing it again in another theme.
    QString m_bodyHTML;
};
