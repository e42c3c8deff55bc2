#pragma once

#include "Store/Model/SyncStatus.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

struct Note;

// What one line of the notes list shows of a note, without its text: the
// title, the excerpt of its body, dates, flags and counts, and the file it
// tracks. The store keeps these fields in a table of their own, so a list of
// tens of thousands of notes never reads their texts.
struct NoteRow
{
    QUuid id;
    QString title;
    // The body's one-line excerpt, at most 120 characters and "...".
    QString preview;
    QDateTime createdAt;
    QDateTime modifiedAt;
    bool isPinned = false;
    bool isArchived = false;
    bool isTrashed = false;
    std::int64_t wordCount = 0;
    std::int64_t tagCount = 0;
    SyncStatus syncStatus = SyncStatus::pending;
    std::optional<QString> sourceFilePath;
    bool hasBookmark = false;

    // A note tracks a file on disk when it has both a path and a bookmark.
    bool tracksFile() const { return sourceFilePath.has_value() && hasBookmark; }

    // The row of a note value, its excerpt made from its content as the
    // store makes it.
    static NoteRow fromNote(const Note &note);

    friend bool operator==(const NoteRow &a, const NoteRow &b);
    friend bool operator!=(const NoteRow &a, const NoteRow &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(NoteRow)
