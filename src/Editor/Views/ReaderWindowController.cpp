#include "Editor/Views/ReaderWindowController.h"

#include "Editor/ReaderPage.h"
#include "Editor/Views/ReaderWindow.h"
#include "Rendering/HexColor.h"
#include "Rendering/ThemeManager.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

ReaderWindowController::ReaderWindowController(ThemeManager &themes, QObject *parent)
    : QObject(parent)
    , m_themes(themes)
    , m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    connect(&m_themes, &ThemeManager::currentThemeChanged, this, [this] {
        if (m_window && m_window->isVisible())
            showCurrentPage();
    });
}

ReaderWindowController::~ReaderWindowController()
{
    delete m_window;
}

void ReaderWindowController::setExternalOpener(ExternalOpener opener)
{
    m_opener = std::move(opener);
}

QString ReaderWindowController::readerPage(const QString &bodyHTML) const
{
    return ReaderPage::build(ThemeManager::css(m_themes.currentTheme()), bodyHTML);
}

void ReaderWindowController::showCurrentPage()
{
    const QColor background = HexColor::fromHex(m_themes.currentTheme().colors.background);
    if (background.isValid())
        m_window->setPageBackground(background);
    m_window->showPage(readerPage(m_bodyHTML));
}

void ReaderWindowController::show(const QString &bodyHTML, const QString &title)
{
    m_bodyHTML = bodyHTML;
    if (m_window && m_window->isVisible()) {
        showCurrentPage();
        m_window->raise();
        m_window->activateWindow();
        return;
    }

    if (!m_window)
        makeWindow();
    m_window->setWindowTitle(ReaderPage::windowTitle(title));
    QRect frame(QPoint(0, 0), QSize(800, 900));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    m_window->resize(frame.size());
    m_window->move(frame.topLeft());
    // A kept window's system window, hidden, holds the size and place the
    // user left it at, and takes them back when shown: it is told too.
    if (QWindow *handle = m_window->windowHandle()) {
        handle->resize(frame.size());
        handle->setFramePosition(frame.topLeft());
    }
    // Shown at once, as a new window would be: the engine keeps no picture
    // of a hidden page, so a kept window shows its background until the
    // new page paints, never the previous note. (Waiting for the page
    // instead would keep the window off the screen for about a second: a
    // hidden page loads slowly.)
    showCurrentPage();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ReaderWindowController::makeWindow()
{
    m_window = new ReaderWindow([this](const QUrl &url) {
        if (m_opener)
            m_opener(url);
    });
}
