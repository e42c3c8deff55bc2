/*
 * Reads the folder tree and edits folders and note-to-folder links. FolderTree loads every folder
 * in one query, ordered by the caller's column, then indexes the rows by id and by parent and
 * counts each folder's live notes. list() builds Folder values recursively from those maps. The
 * fetch methods run FolderTree inside a read transaction, so folders and counts come from one
 * snapshot. Each write runs in its own transaction and returns without committing when the note or
 * folder it needs is missing.
 */
#include "Store/Model/Repositories/FolderRepository.h"

#include "Store/Model/Entities/FolderEntity.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"

#include <QHash>

#include <algorithm>

namespace {

// Every folder of the store with its direct counts of live notes, from which
// trees are built in memory.
class FolderTree
{
public:
    // order is spliced into the SQL as column text; rowid breaks ties so equal values keep one
    // stable order.
    explicit FolderTree(SqliteConnection &db, const QString &order)
    {
        SqliteStatement folders =
            db.prepare(QStringLiteral("SELECT %1 FROM FolderEntity ORDER BY %2, rowid")
                           .arg(FolderEntity::columns(), order));
        while (folders.step()) {
            const FolderEntity folder = FolderEntity::fromRow(folders);
            // A folder whose parent row is absent is still filed under that id. It is listed by
            // list(false) but never reached from a root.
            if (folder.parentID)
                m_children[*folder.parentID].append(folder.id);
            m_rows.insert(folder.id, folder);
            m_order.append(folder.id);
        }
        // Every link counted from the folders' own index, less the links of
        // notes in the trash or the archive: those are found from the list
        // index and looked up by note, instead of looking up the note of
        // every link.
        SqliteStatement links = db.prepare(
            QStringLiteral("SELECT folderID, count(*) FROM NoteFolders GROUP BY folderID"));
        while (links.step())
            m_counts.insert(links.columnUuid(0), links.columnInt64(1));
        SqliteStatement notLive = db.prepare(QStringLiteral(
            "SELECT l.folderID, count(*) FROM NoteRow n INDEXED BY NoteRow_list"
            " CROSS JOIN NoteFolders l ON l.noteID = n.id WHERE n.isTrashed = 1"
            " GROUP BY l.folderID UNION ALL"
            " SELECT l.folderID, count(*) FROM NoteRow n INDEXED BY NoteRow_list"
            " CROSS JOIN NoteFolders l ON l.noteID = n.id WHERE n.isTrashed = 0 AND n.isArchived = 1"
            " GROUP BY l.folderID"));
        // Example: a folder with 5 links, 2 of them to trashed notes and 1 to an archived,
        // untrashed note, ends at 5 - 2 - 1 = 2. A note both trashed and archived is subtracted
        // once, since the second query requires isTrashed = 0.
        while (notLive.step())
            m_counts[notLive.columnUuid(0)] -= notLive.columnInt64(1);
        // Folders at zero or below are dropped, and value() reads a missing entry as 0.
        m_counts.removeIf([](const auto &entry) { return entry.value() <= 0; });
    }

    // The folders in the query's order, those without a parent only when
    // rootsOnly, each as a value with its subtree.
    QList<Folder> list(bool rootsOnly)
    {
        QList<Folder> folders;
        for (const QUuid &id : std::as_const(m_order)) {
            if (!rootsOnly || !m_rows.value(id).parentID)
                folders.append(value(id, 0));
        }
        return folders;
    }

private:
    Folder value(const QUuid &id, int depth)
    {
        // Every id reaching here comes from m_order or m_children, both filled from loaded rows,
        // so operator[] finds an existing row.
        const FolderEntity &row = m_rows[id];
        Folder folder;
        folder.id = row.id;
        folder.name = row.name;
        folder.sortOrder = row.sortOrder;
        folder.parentID = row.parentID;
        folder.noteCount = m_counts.value(id);
        // A parent loop can only come from a damaged store; stop there
        // rather than recurse forever.
        if (depth < 1000) {
            for (const QUuid &child : m_children.value(id))
                folder.children.append(value(child, depth + 1));
        }
        // Children arrive in the query's order. The stable sort keeps that order among equal
        // sortOrders, so under fetchAllFolders such siblings stay sorted by name.
        std::stable_sort(
            folder.children.begin(), folder.children.end(),
            [](const Folder &a, const Folder &b) { return a.sortOrder < b.sortOrder; });
        return folder;
    }

    QHash<QUuid, FolderEntity> m_rows;
    QHash<QUuid, QList<QUuid>> m_children;
    QHash<QUuid, std::int64_t> m_counts;
    QList<QUuid> m_order;
};

} // namespace

FolderRepository::FolderRepository(SqliteConnection &context)
    : m_context(context)
{
}

QList<Folder> FolderRepository::fetchRootFolders()
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    QList<Folder> folders = FolderTree(m_context, QStringLiteral("sortOrder")).list(true);
    transaction.commit();
    return folders;
}

QList<Folder> FolderRepository::fetchAllFolders()
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    // Every folder is listed at top level with its subtree, so a nested folder appears both on its
    // own and under its parent.
    QList<Folder> folders = FolderTree(m_context, QStringLiteral("name")).list(false);
    transaction.commit();
    return folders;
}

Folder FolderRepository::createFolder(const QString &name, const std::optional<QUuid> &parentID)
{
    SqliteTransaction transaction(m_context);
    FolderEntity entity{QUuid::createUuid(), name, 0, std::nullopt};
    // Example: with two roots, a new root gets sortOrder 3, while a parent with two children gives
    // its new child 2.
    SqliteStatement siblings = m_context.prepare(
        parentID ? QStringLiteral("SELECT count(*) FROM FolderEntity WHERE parentID = ?1")
                 : QStringLiteral("SELECT count(*) + 1 FROM FolderEntity WHERE parentID IS NULL"));
    if (parentID)
        siblings.bind(1, *parentID);
    entity.sortOrder = siblings.step() ? std::int32_t(siblings.columnInt64(0)) : 0;
    // A parent id that names no folder is dropped, and the folder is stored as a root.
    if (parentID && FolderEntity::fetch(m_context, *parentID))
        entity.parentID = parentID;
    entity.insert(m_context);
    transaction.commit();

    Folder folder;
    folder.id = entity.id;
    folder.name = entity.name;
    folder.sortOrder = entity.sortOrder;
    folder.parentID = entity.parentID;
    return folder;
}

void FolderRepository::renameFolder(const QUuid &folderID, const QString &name)
{
    SqliteTransaction transaction(m_context);
    m_context.prepare(QStringLiteral("UPDATE FolderEntity SET name = ?2 WHERE id = ?1"))
        .bind(1, folderID)
        .bind(2, name)
        .run();
    transaction.commit();
}

void FolderRepository::deleteFolder(const QUuid &folderID)
{
    // The subfolders and every note link of the subtree go with it.
    SqliteTransaction transaction(m_context);
    m_context.prepare(QStringLiteral("DELETE FROM FolderEntity WHERE id = ?1"))
        .bind(1, folderID)
        .run();
    transaction.commit();
}

bool FolderRepository::noteExists(const QUuid &noteID)
{
    SqliteStatement statement =
        m_context.prepare(QStringLiteral("SELECT 1 FROM NoteEntity WHERE id = ?1"));
    statement.bind(1, noteID);
    return statement.step();
}

void FolderRepository::moveNoteToFolder(const QUuid &noteID, const std::optional<QUuid> &folderID)
{
    SqliteTransaction transaction(m_context);
    // Nothing has been written yet, so returning without commit changes nothing.
    if (!noteExists(noteID))
        return;
    QList<QUuid> folders;
    // An absent or unknown folder leaves the list empty, the same list removeNoteFromAllFolders
    // passes.
    if (folderID && FolderEntity::fetch(m_context, *folderID))
        folders.append(*folderID);
    NoteEntity::setFolderIDs(m_context, noteID, folders);
    transaction.commit();
}

void FolderRepository::addNoteToFolder(const QUuid &noteID, const QUuid &folderID)
{
    SqliteTransaction transaction(m_context);
    if (!noteExists(noteID) || !FolderEntity::fetch(m_context, folderID))
        return;
    // INSERT OR IGNORE skips a row that would break a constraint instead of failing the
    // transaction.
    m_context
        .prepare(
            QStringLiteral("INSERT OR IGNORE INTO NoteFolders (noteID, folderID) VALUES (?1, ?2)"))
        .bind(1, noteID)
        .bind(2, folderID)
        .run();
    transaction.commit();
}

void FolderRepository::removeNoteFromFolder(const QUuid &noteID, const QUuid &folderID)
{
    SqliteTransaction transaction(m_context);
    // There is no existence check: an absent link deletes no row and the transaction still
    // commits.
    m_context.prepare(QStringLiteral("DELETE FROM NoteFolders WHERE noteID = ?1 AND folderID = ?2"))
        .bind(1, noteID)
        .bind(2, folderID)
        .run();
    transaction.commit();
}

void FolderRepository::removeNoteFromAllFolders(const QUuid &noteID)
{
    SqliteTransaction transaction(m_context);
    NoteEntity::setFolderIDs(m_context, noteID, {});
    transaction.commit();
}
