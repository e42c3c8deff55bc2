#pragma once

#include <QDialog>

class KeychainService;
class QButtonGroup;
class QIcon;
class QStackedWidget;
class Settings;
class ThemeManager;

// The settings window: five tabs (General, Editor, Themes, Sync, AI
// Assistant), each a button with its icon above its title, at a fixed
// 500 × 420. Given the main window as parent it stays
// above it. Not modal: the program keeps working while it is open.
class SettingsView : public QDialog
{
    Q_OBJECT
public:
    SettingsView(Settings &settings, ThemeManager &themeManager, KeychainService &keychain,
                 QWidget *parent = nullptr);

    // The tabs, in their order.
    enum Tab { generalTab, editorTab, themesTab, syncTab, assistantTab };

    int tabCount() const;
    QString tabTitle(int index) const;
    void setCurrentTab(int index);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void addTab(QWidget *pane, const QIcon &icon);
    void retranslate();

    QButtonGroup *m_tabButtons;
    QStackedWidget *m_panes;
};
