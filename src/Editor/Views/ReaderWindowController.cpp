#include "Editor/Views/ReaderWindowController.h"

#include "Editor/ReaderPage.h"
#include "Editor/Views/ReaderWindow.h"
#include "Rendering/HexColor.h"
#include "Rendering/ThemeManager.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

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

    delete m_window;
    m_window = new ReaderWindow([this](const QUrl &url) {
        if (m_opener)
            m_opener(url);
    });
    // Closing the window frees its page and web view at once.
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setWindowTitle(ReaderPage::windowTitle(title));
    m_window->resize(800, 900);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), m_window->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    showCurrentPage();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
