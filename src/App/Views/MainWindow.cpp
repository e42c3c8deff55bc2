#include "App/Views/MainWindow.h"

#include "App/AppCommands.h"
#include "App/QuitGuard.h"
#include "App/Updater.h"
#include "App/Views/AboutDialog.h"
#include "App/Views/ContentView.h"
#include "App/Views/MainMenus.h"
#include "App/Views/SettingsView.h"
#include "Base/AppLanguage.h"
#include "Base/Views/OffscreenFirstShow.h"
#include "Base/Views/TitleRoom.h"
#include "Base/Views/WindowFitter.h"
#include "Base/Views/YieldingWidth.h"
#include "State/AppState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

namespace {

void showAndRaise(QWidget *window)
{
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// The settings window keeps nothing beyond the settings it edits: closed, it
// goes with its panes, and the next request builds it anew, so opening and
// closing it over a long session holds no memory. (The guide is made once
// and kept, hidden when closed: making its web page is what takes time.)
QWidget *freedOnClose(QWidget *window)
{
    if (window)
        window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

MainWindow::MainWindow(AppState &appState, AppNotifications &notifications, AppCommands &commands,
                       ThemeManager &themeManager, Updater *updater, MainWindowColumns columns,
                       QWidget *parent)
    : QMainWindow(parent)
    , m_appState(appState)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("qel Folian"));
    resize(defaultWidth, defaultHeight);
    setMinimumSize(minimumWidth, minimumHeight);

    m_contentView =
        new ContentView(themeManager, columns.sidebar, columns.noteList, columns.editor, this);
    setCentralWidget(m_contentView);
    // The keys start in the notes list: what is typed before anything is
    // chosen moves there, and never presses a button or creates anything.
    m_contentView->noteListColumn()->setFocus(Qt::OtherFocusReason);

    m_menus = new MainMenus(menuBar(), appState, notifications, commands, updater, this);
    m_menus->setSettingsAvailable(false);
    m_menus->setMarkdownGuideAvailable(false);
    connect(m_menus, &MainMenus::quitRequested, this, &QWidget::close);
    connect(&commands, &AppCommands::settingsRequested, this, &MainWindow::openSettingsWindow);
    connect(&commands, &AppCommands::markdownGuideRequested, this, &MainWindow::openMarkdownGuide);
    connect(&commands, &AppCommands::aboutPanelRequested, this, &MainWindow::showAboutPanel);
    connect(&appState, &AppState::isExportSheetPresentedChanged, this,
            &MainWindow::presentExportSheet);
    connect(&commands, &AppCommands::problemReportFailed, this,
            &MainWindow::showProblemReportFailure);
    if (updater) {
        connect(updater, &Updater::checkFinished, this, [this](const Updater::Result &result) {
            auto *box = new QMessageBox(this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setObjectName(QStringLiteral("updateResult"));
            // Parts of the text come from the update feed.
            box->setTextFormat(Qt::PlainText);
            box->setWindowTitle(
                AppLanguage::pick(QStringLiteral("Aktualizacje"), QStringLiteral("Updates")));
            switch (result.outcome) {
            case Updater::Outcome::updateAvailable: {
                box->setIcon(QMessageBox::Information);
                box->setText(AppLanguage::pick(
                                 QStringLiteral("Dostępna jest nowa wersja qel Folian: %1."),
                                 QStringLiteral("A new version of qel Folian is available: %1."))
                                 .arg(result.latestVersion));
                QPushButton *download =
                    box->addButton(AppLanguage::pick(QStringLiteral("Otwórz stronę pobierania"),
                                                     QStringLiteral("Open Download Page")),
                                   QMessageBox::AcceptRole);
                box->addButton(QMessageBox::Close);
                const QUrl page = result.downloadPage;
                connect(download, &QPushButton::clicked, box,
                        [page] { QDesktopServices::openUrl(page); });
                break;
            }
            case Updater::Outcome::upToDate:
                box->setIcon(QMessageBox::Information);
                box->setText(AppLanguage::pick(
                    QStringLiteral("Masz najnowszą wersję qel Folian."),
                    QStringLiteral("You have the latest version of qel Folian.")));
                break;
            case Updater::Outcome::failed:
                box->setIcon(QMessageBox::Warning);
                box->setText(result.errorMessage);
                break;
            }
            box->open();
        });
    }
}

MainWindow::~MainWindow()
{
    // The on-demand windows are top-level windows of their own.
    delete m_settingsWindow.data();
    delete m_guideWindow.data();
}

void MainWindow::setSettingsWindowFactory(WindowFactory factory)
{
    m_settingsFactory = std::move(factory);
    m_menus->setSettingsAvailable(bool(m_settingsFactory));
}

void MainWindow::setMarkdownGuideWindowFactory(WindowFactory factory)
{
    m_guideFactory = std::move(factory);
    m_menus->setMarkdownGuideAvailable(bool(m_guideFactory));
}

void MainWindow::openSettingsWindow()
{
    if (!m_settingsWindow && m_settingsFactory)
        m_settingsWindow = freedOnClose(m_settingsFactory());
    if (m_settingsWindow)
        showAndRaise(m_settingsWindow);
}

void MainWindow::openAssistantSettings()
{
    openSettingsWindow();
    if (auto *settings = qobject_cast<SettingsView *>(m_settingsWindow.data()))
        settings->setCurrentTab(SettingsView::assistantTab);
}

void MainWindow::openMarkdownGuide()
{
    prepareMarkdownGuide();
    if (m_guideWindow)
        showAndRaise(m_guideWindow);
}

void MainWindow::prepareMarkdownGuide()
{
    if (m_guideWindow || !m_guideFactory)
        return;
    m_guideWindow = m_guideFactory();
    OffscreenFirstShow::run(m_guideWindow);
}

void MainWindow::showAboutPanel()
{
    if (!m_aboutDialog) {
        m_aboutDialog = new AboutDialog(m_commands, this);
        m_aboutDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    showAndRaise(m_aboutDialog);
}

void MainWindow::showProblemReportFailure()
{
    auto *box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("problemReportFailed"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(
        AppLanguage::pick(QStringLiteral("Zgłoś problem"), QStringLiteral("Report a Problem")));
    box->setText(AppLanguage::pick(QStringLiteral("Nie udało się uruchomić programu pocztowego."),
                                   QStringLiteral("No mail program could be started.")));
    box->setInformativeText(
        AppLanguage::pick(QStringLiteral("Zgłoszenie możesz wysłać na adres %1."),
                          QStringLiteral("You can send your report to %1."))
            .arg(m_commands.supportAddress()));
    box->addButton(QMessageBox::Ok);
    box->open();
}

void MainWindow::bringToFront()
{
    showAndRaise(this);
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // The columns' minimum widths add up (the assistant's panel adds its
    // own): the window never gets narrower than their sum, so no column is
    // drawn over another; it is never smaller than its own minimum either.
    // Neither pushes it past its screen: where the screen cannot hold every
    // column at its minimum, the columns give way in turn (YieldingWidth:
    // the sidebar, the preview, the notes list; then the split mode's
    // preview folds away, the assistant's panel narrows, and the sidebar
    // and then the notes list fold away) before the note's text leaves a
    // readable width, and take their room back when the screen has it
    // again.
    if (event->type() == QEvent::LayoutRequest && layout()) {
        const QSize room = WindowFitter::room(this);
        YieldingWidth::fit(this, layout()->totalMinimumSize().width(), room.width());
        const QSize needed = layout()
                                 ->totalMinimumSize()
                                 .expandedTo(QSize(minimumWidth, minimumHeight))
                                 .boundedTo(room);
        if (needed != minimumSize()) {
            const QSize before = size();
            setMinimumSize(needed);
            // Grown to its new minimum, the window stays on its screen.
            if (isVisible() && size() != before)
                WindowFitter::fit(this);
        }
    }
    return handled;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_quitGuard && !m_quitGuard->requestQuit()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void MainWindow::setQuitGuard(QuitGuard *guard)
{
    m_quitGuard = guard;
    if (guard)
        connect(guard, &QuitGuard::askToWait, this, &MainWindow::askBeforeQuitting);
}

void MainWindow::askBeforeQuitting()
{
    if (m_quitQuestion)
        return;
    auto *box = new QMessageBox(this);
    m_quitQuestion = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("quitQuestion"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(AppLanguage::pick(QStringLiteral("Zakończ"), QStringLiteral("Quit")));
    box->setText(m_quitGuard->questionText());
    box->setInformativeText(m_quitGuard->questionDetail());
    QPushButton *quit = box->addButton(AppLanguage::pick(QStringLiteral("Zakończ mimo to"),
                                                         QStringLiteral("Quit Anyway")),
                                       QMessageBox::DestructiveRole);
    QPushButton *back = box->addButton(AppLanguage::pick(QStringLiteral("Wróć do notatek"),
                                                         QStringLiteral("Back to the Notes")),
                                       QMessageBox::RejectRole);
    box->setDefaultButton(back);
    box->setEscapeButton(back);
    connect(quit, &QPushButton::clicked, m_quitGuard, &QuitGuard::quitAnyway);
    connect(back, &QPushButton::clicked, m_quitGuard, &QuitGuard::cancelQuit);
    // While it is shown, the program waits: everything stored, it goes by
    // itself and the program ends.
    connect(m_quitGuard, &QuitGuard::questionEnded, box, &QWidget::close);
    TitleRoom::widen(*box);
    box->open();
}

void MainWindow::setExportSheetFactory(ExportSheetFactory factory)
{
    m_exportSheetFactory = std::move(factory);
}

void MainWindow::presentExportSheet()
{
    if (!m_appState.isExportSheetPresented()) {
        if (m_exportSheet)
            m_exportSheet->close();
        return;
    }
    if (m_exportSheet) {
        showAndRaise(m_exportSheet);
        return;
    }
    if (!m_exportSheetFactory)
        return;
    const std::optional<Note> &note = m_appState.selectedNote();
    QDialog *sheet = note ? m_exportSheetFactory(*note, this) : nullptr;
    if (!sheet) {
        // Nothing to export: the request ends here.
        m_appState.setExportSheetPresented(false);
        return;
    }
    m_exportSheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { m_appState.setExportSheetPresented(false); });
    sheet->open();
}
