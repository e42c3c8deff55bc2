/*
 * Builds one note's context menu as a tree of NoteMenuItem values. A pin and an archive toggle
 * come first, each labelled by the note's current state, then a reveal entry when the note has a
 * source file. A Folders submenu follows between separators, and the menu ends with one closing
 * group chosen by tracking and trash state. Small helpers make action entries, submenus whose
 * label is picked for the interface language, and folder entries that carry the folder's id.
 */
#include "Library/NoteContextMenu.h"

#include "Base/AppLanguage.h"
#include "Base/NoteActionLabels.h"

namespace NoteContextMenu {

namespace {

// `destructive` is passed as true only for the entries that trash, delete permanently or stop
// tracking.
NoteMenuItem action(NoteMenuItem::Action act, const QString &label, bool destructive = false)
{
    NoteMenuItem item;
    item.action = act;
    item.label = label;
    item.destructive = destructive;
    return item;
}

NoteMenuItem submenu(const QString &polish, const QString &english, QList<NoteMenuItem> children)
{
    NoteMenuItem item;
    item.kind = NoteMenuItem::Kind::submenu;
    item.label = AppLanguage::pick(polish, english);
    item.children = std::move(children);
    return item;
}

// The entry carries the folder's id, so one action value serves every folder, and the chosen id
// says which folder is meant.
NoteMenuItem folderItem(NoteMenuItem::Action act, const Folder &folder, bool enabled)
{
    NoteMenuItem item;
    item.action = act;
    item.label = folder.name;
    item.folderID = folder.id;
    item.enabled = enabled;
    return item;
}

// Every folder appears under Add, disabled where the note already holds it; only held folders
// appear under Remove. Example: folders A, B, C with the note in B gives Add: A, B (disabled), C,
// and Remove: B.
NoteMenuItem folderMenu(const Note &note, const QList<Folder> &folders)
{
    using Action = NoteMenuItem::Action;
    QList<NoteMenuItem> add;
    QList<NoteMenuItem> remove;
    for (const Folder &folder : folders) {
        const bool holds = note.folderIDs.contains(folder.id);
        add.append(folderItem(Action::addToFolder, folder, !holds));
        if (holds)
            remove.append(folderItem(Action::removeFromFolder, folder, true));
    }
    QList<NoteMenuItem> items = {
        submenu(QStringLiteral("Dodaj do folderu"), QStringLiteral("Add to Folder"), add)};
    // A note in no folder gets the Add submenu alone; Remove and Remove from All Folders would
    // have nothing to act on.
    if (!note.folderIDs.isEmpty()) {
        items.append(submenu(QStringLiteral("Usuń z folderu"), QStringLiteral("Remove from Folder"),
                             remove));
        items.append(action(Action::removeFromAllFolders,
                            AppLanguage::pick(QStringLiteral("Usuń z wszystkich folderów"),
                                              QStringLiteral("Remove from All Folders"))));
    }
    return submenu(QStringLiteral("Foldery"), QStringLiteral("Folders"), items);
}

} // namespace

QList<NoteMenuItem> build(const Note &note, const QList<Folder> &folders)
{
    using Action = NoteMenuItem::Action;
    namespace Labels = NoteActionLabels;
    QList<NoteMenuItem> items;
    // The label names the change the entry makes: a pinned note is offered Unpin, an unpinned one
    // Pin; archive works the same way.
    items.append(note.isPinned ? action(Action::togglePin, Labels::unpin())
                               : action(Action::togglePin, Labels::pin()));
    items.append(note.isArchived ? action(Action::toggleArchive, Labels::unarchive())
                                 : action(Action::toggleArchive, Labels::archive()));
    // Only notes with a source file path get the reveal entry.
    if (note.sourceFilePath)
        items.append(action(Action::revealInFileManager, Labels::revealInFileManager()));
    items.append(NoteMenuItem::separator());
    items.append(folderMenu(note, folders));
    items.append(NoteMenuItem::separator());
    // Exactly one closing group: a tracked file never goes to the trash.
    if (note.tracksFile()) {
        items.append(action(Action::stopTracking, Labels::stopTracking(), true));
    } else if (note.isTrashed) {
        items.append(action(Action::restoreFromTrash, Labels::restoreFromTrash()));
        items.append(action(Action::deletePermanently, Labels::deletePermanently(), true));
    } else {
        items.append(action(Action::moveToTrash, Labels::moveToTrash(), true));
    }
    return items;
}

} // namespace NoteContextMenu
