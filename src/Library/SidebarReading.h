#pragma once

#include "Library/SidebarParts.h"
#include "Library/TagTreeDiff.h"
#include "Store/Model/Folder.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Model/Tag.h"
#include "Store/Sqlite/SqliteConnection.h"

#include <QList>
#include <QString>

#include <optional>

// What one read of the sidebar's parts found: for each part asked for, its
// value, that it is as it was when last read, or why the store could not
// give it.
struct SidebarReading
{
    SidebarParts parts;
    // The parts the store did not change since the marks they were asked with.
    SidebarParts unchanged;
    // The reading connection's mark, taken before the parts were read.
    SqliteConnection::ChangeMark mark;

    NoteCounts counts;
    std::optional<QString> countsError;

    // The tree read, only when it differs from the one shown with the read,
    // and what changed from that one to it, found with the read: a tree of
    // many thousands of tags takes a while to compare.
    QList<Tag> tagTree;
    TagTreeDiff tagTreeDiff;
    bool tagTreeChanged = false;
    std::optional<QString> tagsError;

    QList<Folder> folders;
    std::optional<QString> foldersError;
};
