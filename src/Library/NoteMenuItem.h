#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// One entry of a menu described as data: an action with its label and
// state, a separator, or a submenu with its entries.
struct NoteMenuItem
{
    enum class Kind { action, separator, submenu };
    enum class Action {
        none,
        togglePin,
        toggleArchive,
        revealInFileManager,
        addToFolder,
        removeFromFolder,
        removeFromAllFolders,
        stopTracking,
        restoreFromTrash,
        deletePermanently,
        moveToTrash,
    };

    Kind kind = Kind::action;
    Action action = Action::none;
    QString label;
    bool enabled = true;
    // Shown as a destructive act.
    bool destructive = false;
    // The folder of an add or remove entry.
    QUuid folderID;
    QList<NoteMenuItem> children;

    static NoteMenuItem separator()
    {
        NoteMenuItem item;
        item.kind = Kind::separator;
        return item;
    }
};
