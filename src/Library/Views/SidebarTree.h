#pragma once

#include <QTreeWidget>

class SidebarView;

// The sidebar's tree as a drop destination for dragged notes: the row under
// the pointer is outlined while it would take them, and a drop hands them
// to the sidebar to file.
class SidebarTree : public QTreeWidget
{
public:
    explicit SidebarTree(SidebarView *sidebar);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void hover(QTreeWidgetItem *item);

    SidebarView *m_sidebar;
    QTreeWidgetItem *m_hovered = nullptr;
};
