#pragma once

#include <QSet>
#include <QUuid>
#include <QWidget>

class AppState;
class SidebarController;
class SidebarTagRows;
class QTreeWidget;
class QTreeWidgetItem;
struct Folder;

// The sidebar column: the all-notes row, the folder tree with its new-folder
// control, the tag tree while there are tags, and the local-files, archive
// and trash rows, each with its count; the chosen filter is highlighted.
// Folder rows rename in place, create subfolders in a small popup and take
// dropped notes; the all-notes row takes notes out of every folder. Folder
// and tag expansion survives reloads.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    SidebarView(SidebarController &controller, AppState &appState, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    // The row of a folder or of the fixed rows, for tests.
    QTreeWidgetItem *folderItem(const QUuid &id) const;
    SidebarTagRows &tagRows() const { return *m_tagRows; }

    void startRename(const QUuid &folderID);
    void openNewSubfolderPopup(const QUuid &folderID);
    void openNewFolderField();
    void closeNewFolderField();
    // Files a drop with a question when one is needed; true when taken.
    bool dropNotes(QTreeWidgetItem *item, const QStringList &items);
    // Whether a drag of notes may end on that row.
    static bool acceptsDrop(QTreeWidgetItem *item);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showChangeRefused(const QString &cause);
    void rebuild();
    void rebuildFolders();
    void updateCounts();
    void addFolder(QTreeWidgetItem *parent, const Folder &folder);
    QTreeWidgetItem *filterRow(QTreeWidgetItem *group, int kind);
    void onItemClicked(QTreeWidgetItem *item);
    void showFolderMenu(const QPoint &position);
    void retranslate();
    void installNewFolderControl();
    void showChosenRowAsCurrent();

    SidebarController &m_controller;
    AppState &m_appState;
    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_notesGroup = nullptr;
    QTreeWidgetItem *m_foldersGroup = nullptr;
    QTreeWidgetItem *m_tagsGroup = nullptr;
    QTreeWidgetItem *m_otherGroup = nullptr;
    QTreeWidgetItem *m_newFolderItem = nullptr;
    QSet<QUuid> m_expandedFolders;
    SidebarTagRows *m_tagRows = nullptr;
    // The one folder being renamed, if any.
    QUuid m_renamingFolderID;
};
