#pragma once

#include "Store/Model/SidebarFilter.h"

#include <Qt>

class QTreeWidgetItem;

// What a row of the sidebar's tree stands for, kept in its item's data: the
// kind of row and, by kind, the filter, folder or tag it chooses.
namespace SidebarRows {

enum Role {
    KindRole = Qt::UserRole + 1,
    FilterKindRole,
    FolderIDRole,
    TagNameRole,
    TagPathRole,
    CountRole,
    IconRole,
    DropHoverRole,
};

enum class RowKind { group, filter, folder, tag, newFolder };

// A missing item reads as a group heading.
RowKind kindOf(const QTreeWidgetItem *item);

// Whether the row chooses a filter (a fixed row, a folder or a tag).
bool choosesFilter(const QTreeWidgetItem *item);

// The filter the row chooses; All Notes for a row that chooses none.
SidebarFilter filterOf(const QTreeWidgetItem *item);

} // namespace SidebarRows
