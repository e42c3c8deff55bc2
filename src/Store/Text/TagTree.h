#pragma once

#include "Store/Model/Tag.h"

#include <QStringList>

// The sidebar's tree of tags, built from tag paths.
namespace TagTree {

// The root tags of the paths, sorted by name, each with its subtree; every
// level's children are sorted by name. A path whose parents are missing
// still yields them (a/b alone gives the root a with the child b); duplicates
// change nothing. Each node's identifier is Tag::pathId of its full path, so
// the same path keeps its identity across builds.
QList<Tag> buildTagTree(const QStringList &paths);

} // namespace TagTree
