#pragma once

#include "Store/Model/Note.h"
#include "Store/Model/Repositories/NoteTextSave.h"
#include "Store/Model/Repositories/NoteWriteQueue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class SqliteConnection;
class TrackedFileSession;

// The save step of the editor: what is stored for a note's text, the
// storing, and what the store has not taken yet. A save re-derives the
// title, word count, tags and date from the text; for a note that tracks a
// file it writes the text through to the file first, and the store keeps
// the text only while the file does not hold it.
// The file is written on the window's thread, where its notices are shown;
// the deriving and the store's write run on the store writer's thread, so
// that a large note never holds the window (see NoteWriteQueue).
//
// Until the store confirms a note's newest save, that save is kept here:
// a note opened again meanwhile shows its newest text, and a save the
// store refused is told (with why) until a later attempt stores it. The
// writer tries it again by itself; nothing here ever waits for it.
class NoteSaver : public QObject
{
    Q_OBJECT
public:
    // Where the text of a save comes from (NoteTextSave::Source); an edit
    // is also written through to a tracked file, and a save as is is not
    // told to the rest of the program.
    using Source = NoteTextSave::Source;
    // A save as decided on the window's thread, before its values are
    // derived from the text (on the writer's thread).
    using Save = NoteTextSave;

    // Why the store has not taken a note's newest save.
    struct Failure
    {
        // The store's own message, for the log.
        QString error;
        // The same, for the user.
        StoreFailureReason::Cause cause = StoreFailureReason::Cause::other;
        // The file at the store's path is no longer the one the program
        // opened.
        bool storeReplaced = false;
        friend bool operator==(const Failure &, const Failure &) = default;
    };

    NoteSaver(SqliteConnection &store, TrackedFileSession &fileSession, QObject *parent = nullptr);
    ~NoteSaver() override;
    // Ends the writer after its last attempt at every save not stored, and
    // logs each save it could not store: the note's title and how much
    // text is lost. Nothing is stored afterwards. The destructor does it
    // when nothing did before.
    void finishWrites();

    // The note to be stored for the text at the date `now`; an edit is
    // written through to the note's tracked file first when one is open.
    Save prepare(const Note &note, const QString &text, Source source, const QDateTime &now);
    // The note as the store is to keep it, as it is.
    static Save asIs(const Note &note) { return {note, note.content, Source::asIs}; }
    // Derives and stores the save off the window's thread, in place of an
    // earlier save of the same note the store has not taken yet.
    void store(Save save);

    // The stored note with the text, title, date and file of its newest
    // save that the store has not taken yet; the note itself when there is
    // none.
    Note withUnstoredSave(const Note &stored) const;
    // Why the note's newest save is not stored, when the store refused it.
    std::optional<Failure> failure(const QUuid &id) const;
    // One of the failures, when any save was refused.
    std::optional<Failure> anyFailure() const;
    // The notes whose newest save the store refused.
    QList<QUuid> notesNotStored() const;
    // Whether a save waits, is being written or was refused.
    bool hasUnstored() const { return !m_unstored.isEmpty(); }
    // Tries the saves the store refused again now (quitting asks for it).
    void retryNow() { m_writes.retryNow(); }

signals:
    // A save was stored: `newest` when no later save of the note is on
    // its way, `announce` unless it was a save as is.
    void stored(const Note &note, bool newest, bool announce);
    // The store refused the note's newest save, or refuses it for another
    // reason than before.
    void notStored(const QUuid &id, const NoteSaver::Failure &failure);
    // The note is no longer in the store: its save is dropped.
    void noteGone(const QUuid &id, const QString &error);
    // hasUnstored(), notesNotStored() or a failure changed.
    void unstoredChanged();

private:
    // Tests reach the writer through this one seam.
    friend class NoteSaverProbe;

    struct Unstored
    {
        Save save;
        // The save's number: saves are numbered in the order they are made.
        quint64 number = 0;
        // Kept while newer saves of the note replace the refused one, so
        // that the note counts as not stored until the store takes one.
        std::optional<Failure> failure;
    };

    void onOutcome(const NoteWriteQueue::Outcome &outcome);
    // The log line of a save the writer's last round could not store.
    static QString droppedLine(const QString &error, const Save &save);

    TrackedFileSession &m_fileSession;
    QHash<QUuid, Unstored> m_unstored;
    quint64 m_lastNumber = 0;
    // Last: its thread ends before anything above goes.
    NoteWriteQueue m_writes;
};
