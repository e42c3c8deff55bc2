#include "Editor/NoteSaver.h"

#include "Editor/Files/TrackedFileSession.h"
#include "Store/Text/NoteText.h"
#include "Store/Text/TagExtraction.h"

#include <exception>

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
    : m_repository(store)
    , m_fileSession(fileSession)
{
}

NoteSaver::Save NoteSaver::prepare(const Note &note, const QString &text, Source source,
                                   const QDateTime &now)
{
    Save save{note, {}};
    Note &copy = save.note;
    copy.title = NoteText::extractTitle(text);
    copy.modifiedAt = now;
    copy.wordCount = NoteText::wordCount(text);
    if (source == Source::edit) {
        const QStringList tagPaths = TagExtraction::extractTags(text);
        copy.tags.clear();
        copy.tags.reserve(tagPaths.size());
        for (const QString &path : tagPaths)
            copy.tags.append(tagForPath(path));
        // A tracked note is stored empty once its file holds the text.
        // Until then (no file, a file that could not be read, a write that
        // failed or waits for the user's choice) the store keeps the text.
        const bool fileHasText =
            tracksFile(copy) && m_fileSession.isOpen() && m_fileSession.writeThrough(text);
        copy.content = fileHasText ? QString() : text;
        if (fileHasText)
            m_fileSession.recordSync(copy);
        else
            save.storedTagPaths = tagPaths;
    } else {
        copy.content = QString(); // the file holds the text shown
        m_fileSession.recordSync(copy);
    }
    return save;
}

void NoteSaver::store(const Save &save)
{
    m_repository.update(save.note, save.storedTagPaths);
}

void NoteSaver::storeQuietly(const Note &note)
{
    try {
        m_repository.update(note);
    } catch (const std::exception &) {
        // The note is stored again with the next save.
    }
}
