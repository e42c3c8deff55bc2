#pragma once

#include "Editor/MarkdownTextViewFields.h"

#include <QObject>

class EditorViewModel;
class MarkdownTextView;
class ScrollSync;

// Keeps a Markdown text view and the editor model in step: the model's
// text, editor theme and (in split mode) shared scroll position go to the
// view whenever one of them changes, and the view's edits, selection,
// scrolling and pasted images go to the model. The view becomes the model's
// active text view for the formatting commands and the assistant's results.
// The binding belongs to the view and ends with it, or with the model.
class MarkdownTextViewBinding : public QObject
{
    Q_OBJECT
public:
    // Split mode shares the scroll position with the preview through its
    // ScrollSync, which decides when the view follows and drops the echoes;
    // the editor alone (no ScrollSync) neither reports nor follows it.
    MarkdownTextViewBinding(MarkdownTextView &view, EditorViewModel &model,
                            ScrollSync *sharedScrolling);

    // What the view is given at every refresh.
    MarkdownTextViewFields fields() const;

private:
    void refresh();

    MarkdownTextView &m_view;
    EditorViewModel &m_model;
    ScrollSync *m_sync;
};
