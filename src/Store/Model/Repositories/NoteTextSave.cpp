#include "Store/Model/Repositories/NoteTextSave.h"

#include "Store/Text/NoteText.h"
#include "Store/Text/TagExtraction.h"

namespace {

// A tag of a saved note: the last non-empty level as its name.
Tag tagForPath(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return Tag(parts.isEmpty() ? path : parts.last(), path);
}

} // namespace

Note NoteTextSave::derive(QStringList &storedTagPaths, std::optional<int> wordCount) const
{
    Note derived = note;
    storedTagPaths.clear();
    if (source == Source::asIs) {
        storedTagPaths = TagExtraction::extractTags(derived.content);
        return derived;
    }
    derived.title = NoteText::extractTitle(text);
    derived.wordCount = wordCount ? *wordCount : NoteText::wordCount(text);
    if (source == Source::edit) {
        const QStringList tagPaths = TagExtraction::extractTags(text);
        derived.tags.clear();
        derived.tags.reserve(tagPaths.size());
        for (const QString &path : tagPaths)
            derived.tags.append(tagForPath(path));
        // The store links the tags of the content it keeps (none while the
        // file holds the text).
        if (derived.content == text)
            storedTagPaths = tagPaths;
    }
    return derived;
}
