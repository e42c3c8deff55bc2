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
    // Both steps of the tags at once.
    void loadTags();
    // The tags in two steps, for a refresh spread over turns of the event
    // loop: reading the live notes' tag paths, then building the tree from
    // what was read (nothing when nothing new was read). A note may name
    // many thousands of tags, and each step alone is then long enough.
    void readTagPaths();
    void buildReadTags();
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

    SqliteConnection *m_context = nullptr;
    SqliteConnection::ChangeMark m_countsMark;
    SqliteConnection::ChangeMark m_tagsMark;
    SqliteConnection::ChangeMark m_foldersMark;
    std::unique_ptr<FolderRepository> m_folderRepository;
    std::unique_ptr<NoteRowRepository> m_rowRepository;
    QList<Tag> m_tagTree;
    std::optional<QStringList> m_readTagPaths;
    QList<Folder> m_folders;
    qint64 m_allNotesCount = 0;
    qint64 m_localFilesCount = 0;
    qint64 m_archivedCount = 0;
    qint64 m_trashCount = 0;
};
