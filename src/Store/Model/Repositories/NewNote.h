#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// A note to be made, as its maker describes it; NoteRepository::create
// works out the rest (dates, word count, tags) the way every later save of
// its text does.
struct NewNote
{
    // The note's text: its word count and tags come from it.
    QString text;
    // The note's title; without one, the text's own.
    std::optional<QString> title;
    // A tag linked besides those the text names, made when missing.
    std::optional<QString> tagPath;
    // Whether the tags the text names are linked (a new empty note links
    // its filter's tag alone, as it was asked for).
    bool linksTextTags = true;
    // Linked when that folder is still stored.
    std::optional<QUuid> folderID;
    // The file the note came from or tracks. With a bookmark the note
    // tracks it: the file holds the text and the store keeps none.
    std::optional<QString> sourceFilePath;
    std::optional<QByteArray> bookmarkData;
    // The text's word count, when already counted (an import counts it off
    // the window's thread).
    std::optional<int> wordCount;
};
