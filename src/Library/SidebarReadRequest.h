#pragma once

#include "Library/SidebarPartMarks.h"
#include "Library/SidebarParts.h"
#include "Store/Model/Tag.h"

#include <QList>

// What the sidebar asks its reading thread for: the parts, and for each one
// the reading connection's mark when what the sidebar shows of it was read
// there (none when it was read elsewhere). A part whose mark has not moved
// since is not read again.
struct SidebarReadRequest
{
    SidebarParts parts;
    SidebarPartMarks marks;
    // The tree shown: a tree read that equals it is not handed back.
    QList<Tag> shownTags;
};
