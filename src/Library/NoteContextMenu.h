#pragma once

#include "Library/NoteMenuItem.h"
#include "Store/Model/Folder.h"
#include "Store/Model/Note.h"

#include <QList>

// The notes list's context menu for one note, as data: what it offers
// depends on the note's own fields only (pinned, archived, trashed, its
// file and its folders), never on the sidebar filter.
namespace NoteContextMenu {

// `folders` is every folder of the store, in the order to list them.
QList<NoteMenuItem> build(const Note &note, const QList<Folder> &folders);

} // namespace NoteContextMenu
