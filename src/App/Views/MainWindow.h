#pragma once

#include "App/Views/AboutDialog.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class AppCommands;
class AppNotifications;
class QDialog;
struct Note;
class AppState;
class ContentView;
class MainMenus;
class QuitGuard;
class ThemeManager;
class Updater;

// The three columns of the main window; a column left null shows a notice
// of what will be there.
struct MainWindowColumns
{
    QWidget *sidebar = nullptr;
    QWidget *noteList = nullptr;
    QWidget *editor = nullptr;
};

// The application's one main window: the three columns of ContentView and
// the menus. It opens the settings and Markdown guide windows on demand,
// one instance each, and tells when the user closes it (the application
// ends then).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Makes a top-level window; it is shown again on later requests while it
    // is open. The settings window is freed when it is closed; the guide is
    // kept, hidden, for the next request. Either is made anew once deleted.
    using WindowFactory = std::function<QWidget *()>;
    // Makes the export dialog for a note, as a child of the given window.
    using ExportSheetFactory = std::function<QDialog *(const Note &note, QWidget *parent)>;

    MainWindow(AppState &appState, AppNotifications &notifications, AppCommands &commands,
               ThemeManager &themeManager, Updater *updater, MainWindowColumns columns = {},
               QWidget *parent = nullptr);
    ~MainWindow() override;

    static constexpr int defaultWidth = 1200;
    static constexpr int defaultHeight = 800;
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 600;

    ContentView *contentView() const { return m_contentView; }
    MainMenus *menus() const { return m_menus; }

    // Without a factory the matching menu item stays disabled.
    void setSettingsWindowFactory(WindowFactory factory);
    void setMarkdownGuideWindowFactory(WindowFactory factory);
    // The export dialog opens while the application state asks for it and
    // a note is selected (with none, the request is cleared at once);
    // closing it clears the request. Without a factory nothing opens.
    void setExportSheetFactory(ExportSheetFactory factory);
    QDialog *exportSheet() const { return m_exportSheet; }
    QWidget *settingsWindow() const { return m_settingsWindow; }
    QWidget *markdownGuideWindow() const { return m_guideWindow; }

    void openSettingsWindow();
    // The settings window on the assistant's tab, where its keys are
    // entered.
    void openAssistantSettings();
    void openMarkdownGuide();
    // Makes the guide window now, hidden, and draws it once off the screen,
    // unless it was made already: opening it then only shows it. Meant for
    // a moment the user is idle.
    void prepareMarkdownGuide();
    void showAboutPanel();
    AboutDialog *aboutDialog() const { return m_aboutDialog; }
    // Tells the user that no mail program took the problem report.
    void showProblemReportFailure();
    // Shows the window (restored when minimised), raises and activates it.
    void bringToFront();
    // Closing the window asks the guard first: while some typing is not
    // stored, the window stays and the guard quits once it is, or asks.
    void setQuitGuard(QuitGuard *guard);
    QWidget *quitQuestion() const { return m_quitQuestion; }

signals:
    void closed();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void presentExportSheet();
    void askBeforeQuitting();

    AppState &m_appState;
    AppCommands &m_commands;
    ContentView *m_contentView = nullptr;
    MainMenus *m_menus = nullptr;
    WindowFactory m_settingsFactory;
    WindowFactory m_guideFactory;
    QPointer<QWidget> m_settingsWindow;
    QPointer<QWidget> m_guideWindow;
    QPointer<AboutDialog> m_aboutDialog;
    ExportSheetFactory m_exportSheetFactory;
    QPointer<QDialog> m_exportSheet;
    QuitGuard *m_quitGuard = nullptr;
    QPointer<QWidget> m_quitQuestion;
};
