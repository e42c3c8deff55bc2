#pragma once

#include "Store/Model/Note.h"

#include <QString>
#include <QStringList>

#include <optional>

// A note's text to be stored, as decided on the window's thread, and what
// the store keeps for it: the text's title, word count and tags, worked out
// off the window's thread where the writer stores it.
struct NoteTextSave
{
    // Where the text comes from: typing, whose tags are found afresh; a
    // tracked file's own text taken into the editor, which the file
    // already holds and whose stored tags stay until the next edit; or a
    // note stored as it is given (what a tracked file's session decided the
    // store keeps).
    enum class Source { edit, file, asIs };

    // The note with the date of the save and, where the store keeps the
    // text, the text as its content.
    Note note;
    QString text;
    Source source = Source::edit;

    // The note with the text's title, word count and tags, and the tag
    // paths the store links it to (those of the content it keeps). Any
    // thread. `wordCount` is the text's, when counted already (an import
    // counts it off the window's thread); it is counted here otherwise.
    Note derive(QStringList &storedTagPaths, std::optional<int> wordCount = std::nullopt) const;
};
