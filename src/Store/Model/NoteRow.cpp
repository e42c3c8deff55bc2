/*
 * Builds the list row of a full Note and compares rows field by field.
 */
#include "Store/Model/NoteRow.h"

#include "Store/Model/Note.h"
#include "Store/Sqlite/PreviewFunction.h"
#include "Store/Text/NoteText.h"

NoteRow NoteRow::fromNote(const Note &note)
{
    NoteRow row;
    row.id = note.id;
    row.title = note.title;
    // The excerpt uses the row preview length from PreviewFunction, so a row built here matches
    // the excerpt the store keeps.
    row.preview = NoteText::plainPreview(note.content, PreviewFunction::rowPreviewLength);
    row.createdAt = note.createdAt;
    row.modifiedAt = note.modifiedAt;
    row.isPinned = note.isPinned;
    row.isArchived = note.isArchived;
    row.isTrashed = note.isTrashed;
    row.wordCount = note.wordCount;
    // Only the number of tags is kept, not the tags themselves.
    row.tagCount = note.tags.size();
    row.syncStatus = note.syncStatus;
    row.sourceFilePath = note.sourceFilePath;
    // Only the presence of the bookmark is kept, not its bytes.
    row.hasBookmark = note.bookmarkData.has_value();
    return row;
}

bool operator==(const NoteRow &a, const NoteRow &b)
{
    return a.id == b.id && a.title == b.title && a.preview == b.preview &&
        a.createdAt == b.createdAt && a.modifiedAt == b.modifiedAt && a.isPinned == b.isPinned &&
        a.isArchived == b.isArchived && a.isTrashed == b.isTrashed && a.wordCount == b.wordCount &&
        a.tagCount == b.tagCount && a.syncStatus == b.syncStatus &&
        a.sourceFilePath == b.sourceFilePath && a.hasBookmark == b.hasBookmark;
}
