#pragma once

#include <QString>

class QObject;

// The editor's source text view as the editor model sees it: the formatting
// commands the model carries out on it and the insertion that the writing
// assistant's results go through. The text view hands itself to the model
// (EditorViewModel::setActiveTextView) when it is created; the model forgets
// it when textViewObject() is destroyed. Every command changes the text like
// typing does (undoable), so the change reaches the model through
// EditorViewModel::textViewDidChange. Positions and lengths count UTF-16
// units of the text.
class EditorTextView
{
public:
    virtual ~EditorTextView() = default;

    // The object whose destruction ends the text view (the widget itself).
    virtual QObject *textViewObject() = 0;

    // Gives the text view the keyboard focus when it is in a window.
    virtual void focusTextView() = 0;

    // Wraps the selection in prefix and suffix, or unwraps it when the
    // markers are already there; with nothing selected inserts the
    // placeholder between them and selects it.
    virtual void wrapSelection(const QString &prefix, const QString &suffix,
                               const QString &placeholder) = 0;
    // Inserts the text on a line of its own followed by a line break.
    virtual void insertBlock(const QString &text) = 0;
    // Inserts "[link text](url)" or makes a link of the selection.
    virtual void insertLink() = 0;
    // Sets the heading level of the selection's line, or removes the marker
    // when the line already has that level.
    virtual void setHeading(int level) = 0;
    // Adds the prefix at the start of the selection's line, or removes it.
    virtual void toggleLinePrefix(const QString &prefix) = 0;

    // Replaces the range with the text as one undoable edit, like typing.
    virtual void replaceText(int start, int length, const QString &text) = 0;
};
