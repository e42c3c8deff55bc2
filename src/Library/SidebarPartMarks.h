#pragma once

#include "Library/SidebarParts.h"
#include "Store/Sqlite/SqliteConnection.h"

// A store mark for each part of the sidebar: where that part was last read.
struct SidebarPartMarks
{
    SqliteConnection::ChangeMark counts;
    SqliteConnection::ChangeMark tags;
    SqliteConnection::ChangeMark folders;

    SqliteConnection::ChangeMark &of(SidebarPart part)
    {
        switch (part) {
        case SidebarPart::counts:
            return counts;
        case SidebarPart::tags:
            return tags;
        case SidebarPart::folders:
            break;
        }
        return folders;
    }
    const SqliteConnection::ChangeMark &of(SidebarPart part) const
    {
        return const_cast<SidebarPartMarks *>(this)->of(part);
    }
};
