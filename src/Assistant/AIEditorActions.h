#pragma once

#include <QString>

// What the assistant may do to the note open in the editor. The editor
// implements it; each call is one undoable step and does nothing when no
// text view is active.
class AIEditorActions
{
public:
    virtual ~AIEditorActions() = default;

    // Puts the text before the selection (at the cursor); removes nothing.
    virtual void insertAtCursor(const QString &text) = 0;
    // Replaces the selection (inserts at the cursor when nothing is
    // selected).
    virtual void replaceSelection(const QString &text) = 0;
    // Replaces the whole note text.
    virtual void replaceDocument(const QString &text) = 0;
    // Puts the text and a blank line at the very start of the note.
    virtual void insertAtTop(const QString &text) = 0;
};
