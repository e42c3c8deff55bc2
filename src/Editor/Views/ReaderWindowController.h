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
// next show opens it anew, 800 × 900, centred, with the new title. The
// window is made once and kept hidden while closed (a web page made per
// opening would cost memory that is never given back); opened again, it
// shows the new note's page and never the previous one.
// A window on screen follows a change of theme at once. Made once by the
// application and handed to the editor.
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

    // The reader's window, made at the first show; hidden while closed.
    ReaderWindow *window() const { return m_window; }

    // Where clicked web and mail links go; the desktop's default
    // application unless a test sets another.
    void setExternalOpener(ExternalOpener opener);

private:
    void showCurrentPage();
    void makeWindow();

    ThemeManager &m_themes;
    QPointer<ReaderWindow> m_window;
    ExternalOpener m_opener;
    // The body last shown, for showing it again in another theme.
    QString m_bodyHTML;
};
