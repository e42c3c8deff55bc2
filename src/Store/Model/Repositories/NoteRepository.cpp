/*
 * Carries out NoteRepository's reads and writes, each in a SqliteTransaction on the shared
 * connection that is committed only after every step has succeeded. Flag changes go through
 * changeNote, text saves go through store (which throws when the note is gone), and reads build a
 * NoteFetchRequest and fetch it. create derives the new note's title, word count and tags through
 * NoteTextSave before inserting it, then reads the note back so the caller gets it as stored.
 */
#include "Store/Model/Repositories/NoteRepository.h"

#include "Store/Model/Entities/FolderEntity.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Repositories/NewNote.h"
#include "Store/Model/Repositories/NoteFetchRequest.h"
#include "Store/Model/Repositories/NoteTextSave.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Store/Text/TagExtraction.h"

#include <sqlite3.h>

NoteRepository::NoteRepository(SqliteConnection &context)
    : m_context(context)
{
}

// Loads, changes and saves one note; a missing id returns before the commit, so nothing changes,
// and every change also marks the note pending.
template <typename Change>
void NoteRepository::changeNote(const QUuid &id, Change change)
{
    SqliteTransaction transaction(m_context);
    std::optional<NoteEntity> entity = NoteEntity::fetch(m_context, id);
    if (!entity)
        return;
    change(*entity);
    entity->syncStatus = std::int16_t(SyncStatus::pending);
    entity->save(m_context);
    transaction.commit();
}

void NoteRepository::update(const Note &note)
{
    update(note, TagExtraction::extractTags(note.content));
}

void NoteRepository::update(const Note &note, const QStringList &tagPaths)
{
    store(note, tagPaths, [](NoteEntity &entity, const Note &record) { entity.update(record); });
}

// Saves the record as update() does, then writes the stored pinned, archived and trashed flags and
// trash date back over what entity.update copied from the record, and copies them into the
// returned note.
Note NoteRepository::updateText(const Note &note, const QStringList &tagPaths)
{
    Note stored = note;
    store(note, tagPaths, [&stored](NoteEntity &entity, const Note &record) {
        const bool isPinned = entity.isPinned;
        const bool isArchived = entity.isArchived;
        const bool isTrashed = entity.isTrashed;
        const std::optional<QDateTime> trashedAt = entity.trashedAt;
        entity.update(record);
        stored.isPinned = entity.isPinned = isPinned;
        stored.isArchived = entity.isArchived = isArchived;
        stored.isTrashed = entity.isTrashed = isTrashed;
        stored.trashedAt = entity.trashedAt = trashedAt;
    });
    return stored;
}

Note NoteRepository::create(const NewNote &draft)
{
    // A note tracks a file only with both a path and a bookmark; a path alone keeps the text in
    // the store.
    const bool tracksFile = draft.sourceFilePath && draft.bookmarkData;
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime::currentDateTimeUtc();
    note.modifiedAt = note.createdAt;
    // A tracking note stores no content, yet derive below is still handed draft.text, so its
    // title, word count and tags come from the file's text.
    note.content = tracksFile ? QString() : draft.text;
    note.syncStatus = SyncStatus::pending;
    note.sourceFilePath = draft.sourceFilePath;
    note.bookmarkData = draft.bookmarkData;
    // The title, word count and tags of the content the store keeps, as
    // every later save of the text derives them.
    QStringList textTags;
    note = NoteTextSave{note, draft.text, NoteTextSave::Source::edit}.derive(textTags,
                                                                             draft.wordCount);
    // A title given in the draft overrides the one derive took from the text.
    if (draft.title)
        note.title = *draft.title;
    // The draft's tag comes first, then the text's tags in their order, skipping duplicates: tag
    // "a" with text tags a and b gives [a, b].
    QStringList tagPaths;
    if (draft.tagPath)
        tagPaths.append(*draft.tagPath);
    if (draft.linksTextTags) {
        for (const QString &path : std::as_const(textTags)) {
            if (!tagPaths.contains(path))
                tagPaths.append(path);
        }
    }

    SqliteTransaction transaction(m_context);
    NoteEntity entity;
    entity.id = note.id;
    entity.createdAt = note.createdAt;
    entity.update(note);
    entity.insert(m_context);
    if (!tagPaths.isEmpty()) {
        QList<QUuid> tagIDs;
        tagIDs.reserve(tagPaths.size());
        for (const QString &path : std::as_const(tagPaths))
            tagIDs.append(TagEntity::findOrCreate(m_context, path).id);
        NoteEntity::setTagIDs(m_context, note.id, tagIDs);
    }
    // A folder deleted since the draft was made is skipped rather than linked.
    if (draft.folderID && FolderEntity::fetch(m_context, *draft.folderID))
        NoteEntity::setFolderIDs(m_context, note.id, {*draft.folderID});
    // Reading back inside the same transaction returns the note with its links as fetch builds
    // them; if it is not found, the throw leaves the transaction uncommitted.
    std::optional<Note> stored = fetchByID(note.id);
    if (!stored)
        throw SqliteError(SQLITE_NOTFOUND, QStringLiteral("The new note was not stored."));
    transaction.commit();
    return std::move(*stored);
}

template <typename Change>
void NoteRepository::store(const Note &note, const QStringList &tagPaths, Change change)
{
    // A save that finds no note must not pass for done: the caller's text
    // would be lost without a word.
    SqliteTransaction transaction(m_context);
    std::optional<NoteEntity> entity = NoteEntity::fetch(m_context, note.id);
    if (!entity)
        throw SqliteError(SQLITE_NOTFOUND,
                          QStringLiteral("The note no longer exists in the store."));
    // syncStatus is set after the change, so nothing copied from the record can leave the note
    // unmarked.
    change(*entity, note);
    entity->syncStatus = std::int16_t(SyncStatus::pending);
    entity->save(m_context);
    QList<QUuid> tagIDs;
    tagIDs.reserve(tagPaths.size());
    // Each path becomes an id, with missing tags created, and setTagIDs makes these the note's
    // links; an empty list unlinks every tag.
    for (const QString &path : tagPaths)
        tagIDs.append(TagEntity::findOrCreate(m_context, path).id);
    NoteEntity::setTagIDs(m_context, entity->id, tagIDs);
    transaction.commit();
}

QList<Note> NoteRepository::fetchNotes(const SidebarFilter &filter, SortOption sort)
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    QList<Note> notes = NoteFetchRequest::forFilter(filter, sort).fetch(m_context);
    transaction.commit();
    return notes;
}

QList<Note> NoteRepository::search(const QString &query)
{
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    QList<Note> notes = NoteFetchRequest::forSearch(query).fetch(m_context);
    transaction.commit();
    return notes;
}

void NoteRepository::togglePin(const QUuid &id)
{
    changeNote(id, [](NoteEntity &entity) { entity.isPinned = !entity.isPinned; });
}

void NoteRepository::toggleArchive(const QUuid &id)
{
    changeNote(id, [](NoteEntity &entity) { entity.isArchived = !entity.isArchived; });
}

void NoteRepository::moveToTrash(const QUuid &id)
{
    changeNote(id, [](NoteEntity &entity) {
        entity.isTrashed = true;
        entity.trashedAt = QDateTime::currentDateTimeUtc();
    });
}

void NoteRepository::restoreFromTrash(const QUuid &id)
{
    changeNote(id, [](NoteEntity &entity) {
        entity.isTrashed = false;
        entity.trashedAt.reset();
    });
}

void NoteRepository::deleteNote(const QUuid &id)
{
    SqliteTransaction transaction(m_context);
    NoteEntity::remove(m_context, id);
    transaction.commit();
}

std::optional<Note> NoteRepository::fetchFirst(const QString &predicate, const QString &argument)
{
    // Ordered by rowid with a limit of 1, so when several notes match (two with the same source
    // path, say) the earliest stored one wins.
    NoteFetchRequest request;
    request.predicate = predicate;
    request.arguments = {argument};
    request.order = QStringLiteral("n.rowid");
    request.limit = 1;
    SqliteTransaction transaction(m_context, SqliteTransaction::Kind::read);
    const QList<Note> notes = request.fetch(m_context);
    transaction.commit();
    return notes.isEmpty() ? std::nullopt : std::optional<Note>(notes.first());
}

std::optional<Note> NoteRepository::fetchBySourceFilePath(const QString &path)
{
    return fetchFirst(QStringLiteral("n.sourceFilePath = ?1"), path);
}

std::optional<Note> NoteRepository::fetchByID(const QUuid &id)
{
    // Ids are compared as text, in the form SqliteStatement::uuidText writes them.
    return fetchFirst(QStringLiteral("n.id = ?1"), SqliteStatement::uuidText(id));
}
