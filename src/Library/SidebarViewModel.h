#pragma once

#include "Library/SidebarPartMarks.h"
#include "Library/SidebarParts.h"
#include "Store/Model/Folder.h"
#include "Store/Model/Tag.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Store/Sqlite/WindowStoreCalls.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

class FolderRepository;
class NoteRowRepository;
class SidebarReadWorker;
struct NoteCounts;
struct TagTreeDiff;
struct SidebarReading;

// What the sidebar shows besides its fixed rows: the number of notes behind
// each fixed filter, the tag tree of the live notes and the folder tree,
// with the folder operations and the filing of dropped notes. Each field
// announces itself only when its value changes. Failures are printed as one
// line each and keep the previous value. Before setup() nothing happens.
class SidebarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 allNotesCount READ allNotesCount NOTIFY allNotesCountChanged)
    Q_PROPERTY(qint64 localFilesCount READ localFilesCount NOTIFY localFilesCountChanged)
    Q_PROPERTY(qint64 archivedCount READ archivedCount NOTIFY archivedCountChanged)
    Q_PROPERTY(qint64 trashCount READ trashCount NOTIFY trashCountChanged)
public:
    explicit SidebarViewModel(QObject *parent = nullptr);
    ~SidebarViewModel() override;

    void setup(SqliteConnection &context);
    FolderRepository *folderRepository() const { return m_folderRepository.get(); }

    const QList<Tag> &tagTree() const { return m_tagTree; }
    // While tagTreeChanged() is told for a tree read off this thread: what
    // changed to it from the tree before (tagTreeBefore()), found there.
    // None otherwise, and the tree before is then empty.
    const TagTreeDiff *tagTreeDiff() const { return m_tagTreeDiff; }
    const QList<Tag> &tagTreeBefore() const { return m_tagTreeBefore; }
    const QList<Folder> &folders() const { return m_folders; }
    qint64 allNotesCount() const { return m_allNotesCount; }
    qint64 localFilesCount() const { return m_localFilesCount; }
    qint64 archivedCount() const { return m_archivedCount; }
    qint64 trashCount() const { return m_trashCount; }

    // Each reads the store again, at once and on this thread, only when it
    // may have changed since that part was last read (a search, a filter or
    // a new sort order writes nothing, so the sidebar keeps what it has).
    void updateCounts();
    void loadTags();
    void loadFolders();
    // The parts read on a thread of their own, over a connection of its
    // own, those of them that changed since that thread last read them
    // for the sidebar: after a write by another connection every
    // connection reads the store's pages anew, which at many notes would
    // hold the window, and a note may name many thousands of tags. Each
    // part changes when the answer comes back, in the order counts, tags,
    // folders. A newer request also asks for the parts of one still
    // awaited, whose answer is then dropped; a part loaded at once
    // meanwhile is not taken from the answer. Without the worker's
    // connection the parts are loaded at once.
    void request(SidebarParts parts);
    // Whether a requested read has not come back yet.
    bool readPending() const;

    // The folder changes below wait only briefly for another program's
    // write lock; a change the store refuses changes nothing, and
    // takeRefusal() says why.
    std::optional<Folder> createFolder(const QString &name, const std::optional<QUuid> &parentID);
    bool renameFolder(const QUuid &id, const QString &newName);
    bool deleteFolder(const QUuid &id);
    // Why the store refused the last change, once: none when it took it.
    std::optional<StoreFailureReason::Cause> takeRefusal() { return m_calls.takeRefusal(); }

    // The folder with that id and every folder below it, in the loaded tree;
    // empty when it is not there.
    QList<QUuid> subtreeIDs(const QUuid &id) const;

    // Dropped texts as note identifiers: only the canonical 36-character
    // form (any case) counts; order and repeats are kept.
    static QList<QUuid> droppedNoteIDs(const QStringList &items);
    // Whether the note is in a folder other than this one.
    bool noteIsInOtherFolder(const QUuid &noteID, const QUuid &folderID);

    // Each files every note, all together or, when the store refuses them
    // (printed), none, and returns how many were filed.
    int addNotesToFolder(const QList<QUuid> &noteIDs, const QUuid &folderID);
    int moveNotesToFolder(const QList<QUuid> &noteIDs, const QUuid &folderID);
    int removeNotesFromAllFolders(const QList<QUuid> &noteIDs);

signals:
    void tagTreeChanged();
    void foldersChanged();
    void allNotesCountChanged();
    void localFilesCountChanged();
    void archivedCountChanged();
    void trashCountChanged();

private:
    // Tests reach the reading thread through this one seam.
    friend class SidebarProbe;

    template <typename Each>
    int fileEach(const QList<QUuid> &noteIDs, const char *errorPrefix, Each each);

    // Runs `load` unless the store is as it was when that part was last
    // read on this thread (its mark); a load that succeeded takes the
    // store's mark, and an answer still awaited no longer brings that part.
    template <typename Load>
    void reloadIfChanged(SidebarPart part, Load load);
    // The worker hands back the newest read's answer only, once.
    void takeReading(quint64 ticket, const SidebarReading &reading);
    void takeCounts(const NoteCounts &counts);

    SqliteConnection *m_context = nullptr;
    // Where each part was last read on this thread, and on the worker's.
    SidebarPartMarks m_marks;
    SidebarPartMarks m_readMarks;
    std::unique_ptr<FolderRepository> m_folderRepository;
    std::unique_ptr<NoteRowRepository> m_rowRepository;
    std::unique_ptr<SidebarReadWorker> m_worker;
    // The parts still taken from the answer awaited.
    SidebarParts m_awaitedParts;
    QList<Tag> m_tagTree;
    QList<Tag> m_tagTreeBefore;
    const TagTreeDiff *m_tagTreeDiff = nullptr;
    QList<Folder> m_folders;
    qint64 m_allNotesCount = 0;
    qint64 m_localFilesCount = 0;
    qint64 m_archivedCount = 0;
    qint64 m_trashCount = 0;
    // Every call into the store: its failure logged and kept, a change's
    // brief wait for another program's lock.
    WindowStoreCalls m_calls;
};
