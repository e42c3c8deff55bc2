#pragma once

#include "Store/Model/Note.h"
#include "Store/Model/SidebarFilter.h"
#include "Store/Model/SortOption.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class SqliteConnection;
struct NewNote;

// Reads and changes notes in the store for the editor and the notes list.
// Keeps no state: every call goes to the connection. Each call is one
// transaction that commits whole or not at all, and throws SqliteError
// unchanged. An identifier that matches no note is not an error: the call
// then changes nothing. No call sets a note's modification date except
// update(), which stores the one the record carries.
class NoteRepository
{
public:
    explicit NoteRepository(SqliteConnection &context);

    // Writes the record's editable fields into its stored note, marks it
    // pending, and links it to exactly the tags its content names (creating
    // missing ones). Tags it no longer names lose the note but stay stored.
    // A note that is no longer stored throws SqliteError (SQLITE_NOTFOUND).
    void update(const Note &note);
    // The same with the tag paths of the record's content already worked
    // out by the caller (TagExtraction::extractTags), so that a save finds
    // its tags once.
    void update(const Note &note, const QStringList &tagPaths);
    // What an edit of the text changes: title, content, word count, date
    // and the file the note tracks, with the content's tags linked as
    // update() links them. Pinned, archived and trashed stay as stored,
    // since the notes list may have changed them after the record was
    // taken. Returns the record with the flags as stored.
    Note updateText(const Note &note, const QStringList &tagPaths);

    // The one way a note is made: a fresh id, both dates now, the draft's
    // title (else the text's), the text's word count and tags (with the draft's tag,
    // made when missing), linked to the draft's folder when it is still
    // stored, pending. The text is kept unless the note tracks a file,
    // which holds it. Returns the note as stored once its transaction is
    // committed; inside a caller's transaction, it is stored only when
    // that one commits.
    Note create(const NewNote &draft);

    QList<Note> fetchNotes(const SidebarFilter &filter, SortOption sort);
    QList<Note> search(const QString &query);

    // Each flips or sets its flag and marks the note pending; pinning never
    // unarchives and archiving never unpins, and trashing keeps both.
    void togglePin(const QUuid &id);
    void toggleArchive(const QUuid &id);
    void moveToTrash(const QUuid &id);
    void restoreFromTrash(const QUuid &id);
    // Deletes the note with its attachments; its tags and folders stay.
    void deleteNote(const QUuid &id);

    // Whatever its archive or trash state.
    std::optional<Note> fetchBySourceFilePath(const QString &path);
    std::optional<Note> fetchByID(const QUuid &id);

    SqliteConnection &context() const { return m_context; }

private:
    template <typename Change>
    void store(const Note &note, const QStringList &tagPaths, Change change);
    template <typename Change>
    void changeNote(const QUuid &id, Change change);
    // The first note, in storing order, that the condition on the alias `n`
    // with the bound argument ?1 matches, with its tags and folders.
    std::optional<Note> fetchFirst(const QString &predicate, const QString &argument);

    SqliteConnection &m_context;
};
