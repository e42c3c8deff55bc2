#pragma once

#include "Store/Model/Folder.h"
#include "Store/Model/Tag.h"
#include "Store/Sqlite/SqliteConnection.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class FolderRepository;
class NoteRowRepository;
class TagTreeWorker;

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
    const QList<Folder> &folders() const { return m_folders; }
    qint64 allNotesCount() const { return m_allNotesCount; }
    qint64 localFilesCount() const { return m_localFilesCount; }
    qint64 archivedCount() const { return m_archivedCount; }
    qint64 trashCount() const { return m_trashCount; }

    // Each reads the store again only when it may have changed since that
    // part was last read (a search, a filter or a new sort order writes
    // nothing, so the sidebar keeps what it has).
    void updateCounts();
    // The tags read and built at once, on this thread.
    void loadTags();
    // The tags read and built on a thread of their own (a note may name
    // many thousands of tags, and reading and building them would hold the
    // window); the tree changes when the answer comes back. An answer that
    // a newer request or loadTags() overtook is dropped. Without the
    // worker's connection the tags are loaded at once.
    void requestTags();
    // Whether a requested tag tree has not come back yet.
    bool tagsPending() const { return m_tagsAwaited != 0; }
    // The thread the tags are read on, if it could be started (for tests).
    TagTreeWorker *tagTreeWorker() const { return m_tagWorker.get(); }
    void loadFolders();

    std::optional<Folder> createFolder(const QString &name, const std::optional<QUuid> &parentID);
    void renameFolder(const QUuid &id, const QString &newName);
    bool deleteFolder(const QUuid &id);

    // The folder with that id and every folder below it, in the loaded tree;
    // empty when it is not there.
    QList<QUuid> subtreeIDs(const QUuid &id) const;

    // Dropped texts as note identifiers: only the canonical 36-character
    // form (any case) counts; order and repeats are kept.
    static QList<QUuid> droppedNoteIDs(const QStringList &items);
    // Whether the note is in a folder other than this one.
    bool noteIsInOtherFolder(const QUuid &noteID, const QUuid &folderID);

    // Each files every note (failures printed and skipped) and returns how
    // many were filed.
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
    template <typename Operation>
    bool run(const char *errorPrefix, Operation operation);
    template <typename Each>
    int fileEach(const QList<QUuid> &noteIDs, const char *errorPrefix, Each each);

    // Runs `load` unless the store is as it was when that part was last
    // read (its mark); a load that succeeded takes the store's mark.
    template <typename Load>
    void reloadIfChanged(SqliteConnection::ChangeMark &mark, Load load);
    void takeTagTree(quint64 ticket, bool changed, const QList<Tag> &tree);
    void tagTreeFailed(quint64 ticket, const QString &message);

    SqliteConnection *m_context = nullptr;
    SqliteConnection::ChangeMark m_countsMark;
    SqliteConnection::ChangeMark m_tagsMark;
    SqliteConnection::ChangeMark m_foldersMark;
    std::unique_ptr<FolderRepository> m_folderRepository;
    std::unique_ptr<NoteRowRepository> m_rowRepository;
    std::unique_ptr<TagTreeWorker> m_tagWorker;
    // The request whose answer is awaited (0: none) and the store's mark
    // when it was asked.
    quint64 m_tagsAwaited = 0;
    quint64 m_lastTagTicket = 0;
    SqliteConnection::ChangeMark m_tagsAskedMark;
    QList<Tag> m_tagTree;
    QList<Folder> m_folders;
    qint64 m_allNotesCount = 0;
    qint64 m_localFilesCount = 0;
    qint64 m_archivedCount = 0;
    qint64 m_trashCount = 0;
};
