/*
 * Reads back what a sidebar tree row stands for from the data roles stored on its item. kindOf
 * treats a null item as a group heading, so the other helpers can take an itemAt result that hit
 * no row. filterOf rebuilds a SidebarFilter from the row's stored filter kind, its folder id and
 * name, or its tag path and name.
 */
#include "Library/Views/SidebarRows.h"

#include <QTreeWidgetItem>

namespace SidebarRows {

RowKind kindOf(const QTreeWidgetItem *item)
{
    return item ? RowKind(item->data(0, KindRole).toInt()) : RowKind::group;
}

bool choosesFilter(const QTreeWidgetItem *item)
{
    const RowKind kind = kindOf(item);
    return kind == RowKind::filter || kind == RowKind::folder || kind == RowKind::tag;
}

SidebarFilter filterOf(const QTreeWidgetItem *item)
{
    switch (kindOf(item)) {
    case RowKind::filter:
        // Any stored kind not listed below, All Notes included, gives the All Notes filter.
        switch (SidebarFilter::Kind(item->data(0, FilterKindRole).toInt())) {
        case SidebarFilter::Kind::localFiles:
            return SidebarFilter::localFiles();
        case SidebarFilter::Kind::archived:
            return SidebarFilter::archived();
        case SidebarFilter::Kind::trash:
            return SidebarFilter::trash();
        default:
            return SidebarFilter::allNotes();
        }
    case RowKind::folder: {
        Folder folder;
        folder.id = item->data(0, FolderIDRole).toUuid();
        folder.name = item->data(0, Qt::DisplayRole).toString();
        return SidebarFilter::folder(folder);
    }
    case RowKind::tag: {
        const QString path = item->data(0, TagPathRole).toString();
        return SidebarFilter::tag(
            Tag(Tag::pathId(path), item->data(0, TagNameRole).toString(), path));
    }
    default:
        break;
    }
    return SidebarFilter::allNotes();
}

} // namespace SidebarRows
