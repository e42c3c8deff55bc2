#pragma once

#include "Store/Model/Note.h"
#include "Store/Model/Repositories/NoteWriteQueue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class SqliteConnection;
class TrackedFileSession;

// The save step of the open note: what is stored for the editor's text, and
// the storing. A save re-derives the title, word count, tags and date from
// the text; for a note that tracks a file it writes the text through to the
// file first, and the store keeps the text only while the file does not
// hold it, so nothing typed is lost.
// The file is written on the window's thread, where its notices are shown;
// the deriving and the store's write run on the store writer's thread, so
// that a large note never holds the window (see NoteWriteQueue).
class NoteSaver
{
public:
    // Where the text of a save comes from: typing, whose tags are found
    // afresh and which is written through to a tracked file; or a tracked
    // file's own text taken into the editor, which the file already holds
    // and whose stored tags stay until the next edit.
    enum class Source { edit, file };

    // A save as decided on the window's thread, before its values are
    // derived from the text.
    struct Save
    {
        // The note with the date of the save and, where the store keeps
        // the text, the text as its content.
        Note note;
        QString text;
        Source source = Source::edit;
    };

    using Outcome = NoteWriteQueue::Outcome;
    using Done = NoteWriteQueue::Done;

    NoteSaver(SqliteConnection &store, TrackedFileSession &fileSession);

    // The note to be stored for the text at the date `now`; an edit is
    // written through to the note's tracked file first when one is open.
    Save prepare(const Note &note, const QString &text, Source source, const QDateTime &now);
    // The note with the text's title, word count and tags, and the tag
    // paths the store links it to. Any thread.
    static Note derive(const Save &save, QStringList &storedTagPaths);
    // Derives and stores the prepared note in one transaction, off the
    // window's thread; `done` hears the outcome on this thread, saves in
    // the order they were made.
    void store(Save save, Done done);
    // Stores the note as it is, in its turn after the saves before it; a
    // failure is left to the next save.
    void storeQuietly(const Note &note);
    // Waits until every save made so far is stored and its outcome heard.
    void finish() { m_writes.finish(); }
    bool isStoring() const { return m_writes.isBusy(); }
    // The writer, for tests that hold its thread at a known point.
    NoteWriteQueue &writes() { return m_writes; }

private:
    NoteWriteQueue m_writes;
    TrackedFileSession &m_fileSession;
};
