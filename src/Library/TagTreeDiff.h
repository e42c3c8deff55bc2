#pragma once

#include "Store/Model/Tag.h"

#include <QList>

#include <vector>

// What changed from one tag tree to the next, level by level. Tags are the
// same tag when their full paths are: a renamed tag is one tag gone and
// another come, as is a tag moved under another parent. Kept tags keep
// their order; where the two orders disagree, the tag out of order counts
// as gone and come.
struct TagTreeDiff
{
    // One level's changes: positions in the old level of the tags gone, and
    // positions in the new level of the tags come, both ascending; and for
    // each kept tag whose levels below changed, those changes.
    struct Level
    {
        // The kept tag these are the children of: its positions in the old
        // and the new level above (-1 at the top).
        qsizetype oldPosition = -1;
        qsizetype newPosition = -1;
        QList<qsizetype> gone;
        QList<qsizetype> come;
        std::vector<Level> below;

        bool isEmpty() const { return gone.isEmpty() && come.isEmpty() && below.empty(); }
        friend bool operator==(const Level &, const Level &) = default;
    };

    Level top;
    // Tags gone or come at every level (a subtree counts once, at its top).
    qsizetype edits = 0;
    // Rows the tags come make, their subtrees included.
    qsizetype rowsMade = 0;

    bool isEmpty() const { return top.isEmpty(); }
    friend bool operator==(const TagTreeDiff &, const TagTreeDiff &) = default;

    static TagTreeDiff between(const QList<Tag> &before, const QList<Tag> &after);
};
