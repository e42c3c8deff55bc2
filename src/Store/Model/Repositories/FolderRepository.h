#pragma once

#include "Store/Model/Folder.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class SqliteConnection;

// Lists, creates, renames and deletes folders and changes which folders a
// note belongs to. Keeps no state. Each call is one transaction that
// commits whole or not at all, and throws SqliteError unchanged; an
// identifier that matches nothing is not an error: the call then changes
// nothing.
class FolderRepository
{
public:
    explicit FolderRepository(SqliteConnection &context);

    // The folders without a parent, ascending by sort order, each with its
    // whole subtree and note counts.
    QList<Folder> fetchRootFolders();
    // Every folder, ascending by name (by code point), each with its whole
    // subtree: a subfolder is listed on its own and inside its parent.
    QList<Folder> fetchAllFolders();

    // A new folder with the name as given. Its sort order is the number of
    // folders already under the same parent; a new root folder counts
    // itself as well (the first root folder is 1, the first subfolder 0). A
    // parent that does not exist leaves the folder at the root.
    Folder createFolder(const QString &name, const std::optional<QUuid> &parentID = std::nullopt);
    void renameFolder(const QUuid &folderID, const QString &name);
    // Deletes the folder with its subfolders; their notes stay, unlinked
    // from them (and still in any other folder).
    void deleteFolder(const QUuid &folderID);

    // Makes the folder the note's only one; with none, or a folder that does
    // not exist, the note leaves every folder.
    void moveNoteToFolder(const QUuid &noteID, const std::optional<QUuid> &folderID);
    void addNoteToFolder(const QUuid &noteID, const QUuid &folderID);
    void removeNoteFromFolder(const QUuid &noteID, const QUuid &folderID);
    void removeNoteFromAllFolders(const QUuid &noteID);

    SqliteConnection &context() const { return m_context; }

private:
    bool noteExists(const QUuid &noteID);

    SqliteConnection &m_context;
};
