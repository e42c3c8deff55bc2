#pragma once

#include "Editor/EditorNotice.h"

#include <QString>

#include <optional>

struct Note;

// What a TrackedFileSession needs from the editor whose text it keeps in
// step with the file: the note, its text and its pending save, the notice,
// and the ways to show, save and store what the file decided.
class TrackedFileEditor
{
public:
    virtual ~TrackedFileEditor() = default;

    // The note as last loaded or stored.
    virtual const std::optional<Note> &note() const = 0;
    virtual const QString &editorText() const = 0;
    // Whether typing waits for the pause that ends in its save.
    virtual bool hasPendingEdit() const = 0;
    // Shows the text as the note's without counting it as an edit.
    virtual void showText(const QString &text) = 0;

    virtual const EditorNotice &notice() const = 0;
    virtual void showNotice(EditorNotice notice) = 0;

    // When the note is opened, and while the file cannot take the text:
    // takes the note as the loaded one and stores it as it is, without
    // deriving anything from the text.
    virtual void storeAsIs(const Note &note) = 0;
    // Shows the text the file holds, renders it and saves the note with it.
    virtual void takeFileText(const QString &text) = 0;
    // After the user chose what the file gets: saves the editor's text
    // now, ending a pending pause.
    virtual void saveAfterChoice() = 0;
    // When the file is back in its place: saves the editor's text after
    // the pause, as typing does, unless a pause already runs.
    virtual void saveAfterPause() = 0;
};
