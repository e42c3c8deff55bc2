/*
 * Adapts the sidebar tree for keyboard stepping and for note drops. keyPressEvent wraps the base
 * key handling in m_movingByKeys, so currentChanged can tell a key-driven move from a click or
 * rebuild and emits currentMovedByKeys only for the former. The drag handlers accept text payloads
 * and keep at most one hovered row marked through DropHoverRole for the delegate to outline. On a
 * drop they hand the newline-split text to SidebarView::dropNotes.
 */
#include "Library/Views/SidebarTree.h"

#include "Library/Views/SidebarRows.h"
#include "Library/Views/SidebarView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

using namespace SidebarRows;

SidebarTree::SidebarTree(SidebarView *sidebar)
    : QTreeWidget(sidebar)
    , m_sidebar(sidebar)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void SidebarTree::keyPressEvent(QKeyEvent *event)
{
    // The flag is set only while the base handler runs, which is when currentChanged fires for an
    // arrow key.
    m_movingByKeys = true;
    QTreeWidget::keyPressEvent(event);
    m_movingByKeys = false;
}

QModelIndex SidebarTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex index = QTreeWidget::moveCursor(action, modifiers);
    // A heading chooses nothing: the step goes on to the next row in the
    // same direction, or stays where it was at the end of the tree.
    const bool upwards =
        action == MoveUp || action == MovePageUp || action == MoveEnd || action == MovePrevious;
    while (index.isValid() && kindOf(itemFromIndex(index)) == RowKind::group) {
        // Down onto a heading moves on to the row below it. A heading with nothing beyond it in
        // the step's direction leaves the current row in place.
        const QModelIndex next = upwards ? indexAbove(index) : indexBelow(index);
        if (!next.isValid())
            return currentIndex();
        index = next;
    }
    return index;
}

void SidebarTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeWidget::currentChanged(current, previous);
    if (m_movingByKeys && current.isValid())
        emit currentMovedByKeys(itemFromIndex(current));
}

void SidebarTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarTree::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // A row that refuses drops clears the hover, so the outline leaves as soon as the pointer
    // moves off a target.
    hover(SidebarView::acceptsDrop(item) ? item : nullptr);
    if (m_hovered)
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    hover(nullptr);
    QTreeWidget::dragLeaveEvent(event);
}

void SidebarTree::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // The hover is cleared before the drop is handled, because dropNotes may open a modal dialog.
    hover(nullptr);
    const QStringList items =
        event->mimeData()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (SidebarView::acceptsDrop(item) && m_sidebar->dropNotes(item, items))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarTree::hover(QTreeWidgetItem *item)
{
    // The old row's flag is cleared before the new one's is set, so at most one row is outlined.
    if (item == m_hovered)
        return;
    if (m_hovered)
        m_hovered->setData(0, DropHoverRole, false);
    m_hovered = item;
    if (m_hovered)
        m_hovered->setData(0, DropHoverRole, true);
}
