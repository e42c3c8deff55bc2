#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class AppCommands;
class AppNotifications;
class AppState;
class QAction;
class QMenu;
class QMenuBar;
class Updater;

// The menu bar: File, Edit, View, Format and Help with their items, each
// titled in the interface language (rebuilt when the language changes),
// with its shortcut and its action. Items that work on a note are disabled
// while no note is selected. Settings and Quit sit in the File menu, About,
// the web site and update checking in Help.
class MainMenus : public QObject
{
    Q_OBJECT
public:
    MainMenus(QMenuBar *menuBar, AppState &appState, AppNotifications &notifications,
              AppCommands &commands, Updater *updater, QObject *parent = nullptr);

    // The item with the given name (objectName), e.g. "formatBold",
    // "heading3", "toggleSplitView"; null when there is none.
    QAction *action(const QString &name) const;
    QList<QAction *> actions() const;
    QList<QMenu *> menus() const { return m_menus; }

    // Whether the Settings and Markdown Guide items have a window to open.
    void setSettingsAvailable(bool available);
    void setMarkdownGuideAvailable(bool available);

signals:
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        QAction *action;
        std::function<QString()> title;
    };

    QMenu *addMenu(QMenuBar *menuBar, const QString &name, const QString &polish,
                   const QString &english);
    QAction *addItem(QMenu *menu, const QString &name, const QString &polish,
                     const QString &english, bool needsSelection);
    QAction *addItem(QMenu *menu, const QString &name, std::function<QString()> title,
                     bool needsSelection);
    // The item's tooltip tells why it is greyed while it is.
    void explainWhenDisabled(QAction *action, const QString &polish, const QString &english);
    void updateDisabledReasons();
    void retranslate();
    void updateSelectionItems();

    AppState &m_appState;
    QList<QMenu *> m_menus;
    QHash<QMenu *, std::pair<QString, QString>> m_menuTitles;
    QList<Item> m_items;
    QList<QAction *> m_selectionItems;
    struct DisabledReason
    {
        QAction *action;
        QString polish;
        QString english;
    };
    QList<DisabledReason> m_disabledReasons;
};
