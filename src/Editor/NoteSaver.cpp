#include "Editor/NoteSaver.h"

#include "Base/Log.h"
#include "Editor/Files/TrackedFileSession.h"
#include "Store/Text/NoteText.h"

#include <algorithm>

NoteSaver::NoteSaver(SqliteConnection &store, TrackedFileSession &fileSession, QObject *parent)
    : QObject(parent)
    , m_fileSession(fileSession)
    , m_writes(store, [this](const NoteWriteQueue::Outcome &outcome) { onOutcome(outcome); })
{
}

NoteSaver::~NoteSaver()
{
    finishWrites();
}

void NoteSaver::finishWrites()
{
    // The writer's last round; each text it could not store is named, as
    // nothing else will hold it once the program ends.
    for (const NoteWriteQueue::Dropped &dropped : m_writes.stop())
        Log::line(droppedLine(dropped.error, m_unstored.value(dropped.noteID).save));
}

QString NoteSaver::droppedLine(const QString &error, const Save &save)
{
    const QString title = save.source == Source::asIs ? save.note.title
                                                      : NoteText::extractTitle(save.text);
    const QString named = QStringLiteral("Error saving note: ") + error + QStringLiteral("; \"") +
        title + QStringLiteral("\"");
    // A note whose file holds its text loses only what the store keeps of it.
    if (save.note.content.isEmpty() && save.note.tracksFile())
        return named + QStringLiteral(" keeps its text in ") + *save.note.sourceFilePath;
    return named + QStringLiteral(" lost %1 characters of text")
                       .arg(save.note.content.toUcs4().size());
}

NoteSaver::Save NoteSaver::prepare(const Note &note, const QString &text, Source source,
                                   const QDateTime &now)
{
    Save save{note, text, source};
    Note &copy = save.note;
    copy.modifiedAt = now;
    if (source == Source::edit) {
        // A tracked note is stored empty once its file holds the text.
        // Until then (no file, a file that could not be read, a write that
        // failed or waits for the user's choice) the store keeps the text.
        const bool fileHasText =
            copy.tracksFile() && m_fileSession.isOpen() && m_fileSession.writeThrough(text);
        copy.content = fileHasText ? QString() : text;
        if (fileHasText)
            m_fileSession.recordSync(copy);
    } else {
        copy.content = QString(); // the file holds the text shown
        m_fileSession.recordSync(copy);
    }
    return save;
}

void NoteSaver::store(Save save)
{
    const QUuid id = save.note.id;
    const bool wasEmpty = m_unstored.isEmpty();
    Unstored &entry = m_unstored[id];
    entry.save = save;
    entry.number = ++m_lastNumber;
    m_writes.enqueue(entry.number, std::move(save));
    if (wasEmpty)
        emit unstoredChanged();
}

Note NoteSaver::withUnstoredSave(const Note &stored) const
{
    const auto entry = m_unstored.constFind(stored.id);
    if (entry == m_unstored.cend())
        return stored;
    // What a save changes; the flags and folders stay as the store has
    // them, since the list may have changed them meanwhile.
    const Note &newer = entry->save.note;
    Note note = stored;
    note.content = newer.content;
    // The title the save gives it (at once: it comes from the first lines).
    if (entry->save.source != Source::asIs)
        note.title = NoteText::extractTitle(entry->save.text);
    else
        note.title = newer.title;
    note.modifiedAt = newer.modifiedAt;
    note.wordCount = newer.wordCount;
    note.sourceFilePath = newer.sourceFilePath;
    note.bookmarkData = newer.bookmarkData;
    return note;
}

std::optional<NoteSaver::Failure> NoteSaver::failure(const QUuid &id) const
{
    const auto entry = m_unstored.constFind(id);
    return entry == m_unstored.cend() ? std::nullopt : entry->failure;
}

std::optional<NoteSaver::Failure> NoteSaver::anyFailure() const
{
    for (const Unstored &entry : m_unstored) {
        if (entry.failure)
            return entry.failure;
    }
    return std::nullopt;
}

QList<QUuid> NoteSaver::notesNotStored() const
{
    QList<QUuid> ids;
    for (auto entry = m_unstored.cbegin(); entry != m_unstored.cend(); ++entry) {
        if (entry->failure)
            ids.append(entry.key());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

void NoteSaver::onOutcome(const NoteWriteQueue::Outcome &outcome)
{
    using Result = NoteWriteQueue::Result;
    const auto entry = m_unstored.find(outcome.noteID);
    const bool newest = entry != m_unstored.end() && entry->number == outcome.number;
    switch (outcome.result) {
    case Result::stored: {
        // A save as is is not announced, also when a newer save of the
        // note came meanwhile.
        const bool announce = outcome.source != Source::asIs;
        if (newest)
            m_unstored.erase(entry);
        emit stored(outcome.note, newest, announce);
        if (newest)
            emit unstoredChanged();
        return;
    }
    case Result::notStored:
    case Result::storeReplaced: {
        // An older save's failure: the newer one tells its own outcome.
        if (!newest)
            return;
        const Failure failure{outcome.error.value_or(QString()), outcome.cause,
                              outcome.result == Result::storeReplaced};
        if (entry->failure == failure)
            return;
        entry->failure = failure;
        emit notStored(outcome.noteID, failure);
        emit unstoredChanged();
        return;
    }
    case Result::noteGone:
        if (!newest)
            return;
        m_unstored.erase(entry);
        emit noteGone(outcome.noteID, outcome.error.value_or(QString()));
        emit unstoredChanged();
        return;
    }
}
