#pragma once

#include <QStyledItemDelegate>

class SidebarController;

// Rows as the sidebar draws them: the chosen one on an accent-tinted
// rounded background in the accent colour, counts in a capsule, the drop
// target outlined while a drag hovers over it, group headings in small
// secondary text.
class SidebarDelegate : public QStyledItemDelegate
{
public:
    SidebarDelegate(SidebarController &controller, QObject *parent);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    SidebarController &m_controller;
};
