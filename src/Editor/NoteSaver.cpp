#include "Editor/NoteSaver.h"

#include "Editor/Files/TrackedFileSession.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Text/NoteText.h"
#include "Store/Text/TagExtraction.h"

namespace {

bool tracksFile(const Note &note)
{
    return note.sourceFilePath.has_value() && note.bookmarkData.has_value();
}

// A tag of a saved note: the last non-empty level as its name.
Tag tagForPath(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return Tag(parts.isEmpty() ? path : parts.last(), path);
}

} // namespace

NoteSaver::NoteSaver(SqliteConnection &store, TrackedFileSession &fileSession)
    : m_writes(store)
    , m_fileSession(fileSession)
{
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
            tracksFile(copy) && m_fileSession.isOpen() && m_fileSession.writeThrough(text);
        copy.content = fileHasText ? QString() : text;
        if (fileHasText)
            m_fileSession.recordSync(copy);
    } else {
        copy.content = QString(); // the file holds the text shown
        m_fileSession.recordSync(copy);
    }
    return save;
}

Note NoteSaver::derive(const Save &save, QStringList &storedTagPaths)
{
    Note note = save.note;
    note.title = NoteText::extractTitle(save.text);
    note.wordCount = NoteText::wordCount(save.text);
    storedTagPaths.clear();
    if (save.source == Source::edit) {
        const QStringList tagPaths = TagExtraction::extractTags(save.text);
        note.tags.clear();
        note.tags.reserve(tagPaths.size());
        for (const QString &path : tagPaths)
            note.tags.append(tagForPath(path));
        // The store links the tags of the content it keeps (none while the
        // file holds the text).
        if (note.content == save.text)
            storedTagPaths = tagPaths;
    }
    return note;
}

void NoteSaver::store(Save save, Done done)
{
    m_writes.enqueue(
        [save = std::move(save)](NoteRepository &repository, Outcome &outcome) {
            QStringList storedTagPaths;
            outcome.note = derive(save, storedTagPaths);
            outcome.note = repository.updateText(outcome.note, storedTagPaths);
        },
        std::move(done));
}

void NoteSaver::storeQuietly(const Note &note)
{
    m_writes.enqueue(
        [note](NoteRepository &repository, Outcome &outcome) {
            outcome.note = note;
            repository.updateText(note, TagExtraction::extractTags(note.content));
        },
        {});
}
