#pragma once

#include <QTreeWidget>

class SidebarView;

// The sidebar's tree as a drop destination for dragged notes: the row under
// the pointer is outlined while it would take them, and a drop hands them
// to the sidebar to file. The arrow keys step over the group headings.
class SidebarTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit SidebarTree(SidebarView *sidebar);

signals:
    // The keys made another row current (a click or a rebuild did not).
    void currentMovedByKeys(QTreeWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void hover(QTreeWidgetItem *item);

    SidebarView *m_sidebar;
    QTreeWidgetItem *m_hovered = nullptr;
    bool m_movingByKeys = false;
};
