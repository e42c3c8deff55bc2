#pragma once

#include "Store/Model/Note.h"
#include "Store/Model/Repositories/NoteRepository.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class SqliteConnection;
class TrackedFileSession;

// The save step of the open note: what is stored for the editor's text, and
// the storing. A save re-derives the title, word count, tags and date from
// the text; for a note that tracks a file it writes the text through to the
// file first, and the store keeps the text only while the file does not
// hold it, so nothing typed is lost.
class NoteSaver
{
public:
    // Where the text of a save comes from: typing, whose tags are found
    // afresh and which is written through to a tracked file; or a tracked
    // file's own text taken into the editor, which the file already holds
    // and whose stored tags stay until the next edit.
    enum class Source { edit, file };

    // The note as it is to be stored, with the tag paths of the content the
    // store keeps (found once, here).
    struct Save
    {
        Note note;
        QStringList storedTagPaths;
    };

    NoteSaver(SqliteConnection &store, TrackedFileSession &fileSession);

    // The note with the text's title, word count, tags and the date `now`;
    // an edit is written through to the note's tracked file when one is
    // open.
    Save prepare(const Note &note, const QString &text, Source source, const QDateTime &now);
    // Stores the prepared note in one transaction; throws when the store
    // refuses it.
    void store(const Save &save);
    // Stores the note as it is; a failure is left to the next save.
    void storeQuietly(const Note &note);

private:
    NoteRepository m_repository;
    TrackedFileSession &m_fileSession;
};
