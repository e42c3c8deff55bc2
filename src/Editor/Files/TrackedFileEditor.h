#pragma once

#include "Editor/EditorNotice.h"

#include <QString>

struct Note;

// What a TrackedFileSession needs from the editor whose text it keeps in
// step with the file: the text and its pending save, the notice, and the
// ways to show, save and store what the file decided.
class TrackedFileEditor
{
public:
    virtual ~TrackedFileEditor() = default;

    virtual const QString &editorText() const = 0;
    // Whether typing waits for the pause that ends in its save.
    virtual bool hasPendingEdit() const = 0;
    // Shows the text as the note's without counting it as an edit.
    virtual void showText(const QString &text) = 0;

    virtual const EditorNotice &notice() const = 0;
    virtual void showNotice(EditorNotice notice) = 0;

    // Takes the note as the loaded one and stores it; a failure is left for
    // the next save to mend.
    virtual void storeQuietly(const Note &note) = 0;
    // Stores the editor's text as the note's own, quietly, while the file
    // cannot take it.
    virtual void keepTextInNote() = 0;
    // Shows the text the file holds, renders it and saves the note with it.
    virtual void takeFileText(const QString &text) = 0;
    // Saves the editor's text now, ending a pending pause.
    virtual void saveEditNow() = 0;
    // Starts the pause before a save unless one is running.
    virtual void saveSoon() = 0;
};
