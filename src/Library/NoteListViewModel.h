#pragma once

#include "Store/Model/Note.h"
#include "Store/Model/NoteRow.h"
#include "Store/Model/SidebarFilter.h"
#include "Store/Model/SortOption.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Store/Sqlite/WindowStoreCalls.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

class AttachmentRepository;
class FolderRepository;
class NoteRepository;
class NoteRowRepository;
class SqliteConnection;

// The notes the notes list shows, in order, and every change the list, its
// context menu and the editor's note buttons ask for. The list holds the
// notes' identifiers only; the narrow row of a note is read from the store
// when a view first asks for it and kept while the list stays the same, so
// tens of thousands of notes cost a few hundred kilobytes.
//
// After an action the list changes in place and says exactly what changed
// (rows inserted, changed or removed); a load that finds the same notes in
// the same order tells nobody, apart from rows whose fields changed. Store
// failures are printed as one line each ("Error loading notes: " …) and leave
// the list as it was. Before configure() every operation does nothing. The
// model never touches the selection: its callers do.
class NoteListViewModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        NoteIDRole = Qt::UserRole + 1,
        NoteRowRole,
        // Whether the store has refused the note's newest text (bool).
        TextNotStoredRole,
    };

    // The drag payload's own type: the identifiers, one per line.
    static QString noteIDsMimeType();
    // A note's identifier as dragged: 36 characters, upper-case hex digits.
    static QString dragText(const QUuid &id);

    explicit NoteListViewModel(QObject *parent = nullptr);
    ~NoteListViewModel() override;

    // Makes the repositories on the store's connection; again replaces them.
    void configure(SqliteConnection &context);
    bool isConfigured() const { return m_repository != nullptr; }
    NoteRepository *repository() const { return m_repository.get(); }
    AttachmentRepository *attachmentRepository() const { return m_attachmentRepository.get(); }
    FolderRepository *folderRepository() const { return m_folderRepository.get(); }

    // The list a search replaced comes back as it was, without a read, when
    // it was loaded by the same filter and sort and the store has not
    // changed since.
    void loadNotes(const SidebarFilter &filter, SortOption sort);
    void search(const QString &query);
    // Shows a search's answer found elsewhere (on another connection).
    void showSearchResults(QList<QUuid> ids);
    // Shows the first notes of a search's answer, which showSearchResults()
    // then completes: until it does, the list is not complete.
    void showSearchHead(QList<QUuid> ids);
    // False while the list holds only the head of a search's answer: its
    // count is then not yet the answer's.
    bool isComplete() const { return m_complete; }

    // A new note "# \n", with the tag of that path (created when missing)
    // and in that folder when it exists, stored whole or not at all and
    // listed first. The tag is also written into the text, on the line
    // after the heading ("# \n#path\n"), so that it stays with the note
    // when the text is saved; a path that no tag in a text can spell is
    // linked only. None when it could not be stored (lastFailure() says why).
    std::optional<Note> createNote(const std::optional<QString> &tagPath,
                                   const std::optional<QUuid> &folderID);

    // Each change below is refused (false, nothing changed, the row as it
    // was) when the store does not take it; takeRefusal() then says why.
    bool togglePin(const QUuid &id);
    bool toggleArchive(const QUuid &id);
    // A note that tracks a file stops being tracked instead.
    bool moveToTrash(const QUuid &id);
    bool restoreFromTrash(const QUuid &id);
    bool deletePermanently(const QUuid &id);
    // Only for a note that tracks a file: deletes the note, not the file.
    bool stopTracking(const QUuid &id);

    // A new note tracking the file at `path` (its text stays in the file):
    // titled by the text, or by the file name when the title is empty;
    // listed first. None when it could not be stored.
    std::optional<Note> createLocalFileNote(const QString &text, const QString &path,
                                            const QByteArray &bookmarkData);
    // Makes an imported note track its file: the bookmark stored, the
    // stored text emptied (the file holds it). False on failure.
    bool upgradeToLocalFile(Note &note, const QByteArray &bookmarkData);

    bool addToFolder(const QUuid &noteID, const QUuid &folderID);
    bool removeFromFolder(const QUuid &noteID, const QUuid &folderID);
    bool removeFromAllFolders(const QUuid &noteID);

    // Lists a note made elsewhere (an import) first.
    void prependNote(const Note &note) { insertFront(note); }

    // Shows a saved note's new fields in its row, in place; false when the
    // note is not listed.
    bool replaceNote(const Note &note);
    // The notes whose newest text the store refused: their rows say that
    // it is not saved.
    void setNotesNotStored(const QList<QUuid> &ids);

    // Why the last operation that failed was refused.
    StoreFailureReason::Cause lastFailure() const { return m_calls.lastFailure(); }
    // Why the store refused the last change, once: none when it took it.
    std::optional<StoreFailureReason::Cause> takeRefusal() { return m_calls.takeRefusal(); }

    int count() const { return int(m_ids.size()); }
    const QList<QUuid> &noteIDs() const { return m_ids; }
    int indexOf(const QUuid &id) const { return int(m_ids.indexOf(id)); }
    bool contains(const QUuid &id) const { return m_ids.contains(id); }
    // The row at a position, read from the store when not held yet.
    NoteRow row(int index) const;
    // How many rows are held in memory now (bounded, however long the list).
    qsizetype heldRowCount() const { return m_rows.size(); }
    // The whole stored note, or none (also on failure, printed with prefix).
    std::optional<Note> fetchNote(const QUuid &id, const QString &errorPrefix) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

signals:
    // The count changed, or a search's head became the whole answer. A
    // head shown tells nothing: its count is not the answer's.
    void countChanged();

private:
    // A list as loaded by a filter and sort, with the store's mark taken
    // before it was read and the rows read for it since.
    struct LoadedList
    {
        SidebarFilter filter;
        SortOption sort;
        SqliteConnection::ChangeMark mark;
        QList<QUuid> ids;
        QHash<QUuid, NoteRow> rows;
    };

    void keepLoadedList();
    bool restoreLoadedList(const SidebarFilter &filter, SortOption sort);
    void setIDs(QList<QUuid> ids, bool complete = true);
    void placeIDs(QList<QUuid> ids);
    void insertFront(const Note &note);
    void removeID(const QUuid &id);
    bool tracksFile(const QUuid &id) const;
    void loadPageAround(int index) const;
    void keepRowsAround(int index) const;

    std::unique_ptr<NoteRepository> m_repository;
    std::unique_ptr<AttachmentRepository> m_attachmentRepository;
    std::unique_ptr<FolderRepository> m_folderRepository;
    std::unique_ptr<NoteRowRepository> m_rowRepository;
    SqliteConnection *m_context = nullptr;
    QList<QUuid> m_ids;
    bool m_complete = true;
    // Rows read so far, by note; bounded: when full, only those near the row
    // asked for stay.
    mutable QHash<QUuid, NoteRow> m_rows;
    QSet<QUuid> m_notStored;
    // Every call into the store: its failure logged and kept, a change's
    // brief wait for another program's lock.
    mutable WindowStoreCalls m_calls;
    // What the list shows when a load filled it: its filter, sort and mark
    // (the ids and rows are the list's own).
    std::optional<LoadedList> m_shownLoad;
    // The loaded list a search replaced.
    std::optional<LoadedList> m_beforeSearch;
};
