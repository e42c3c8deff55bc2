#pragma once

#include "Editor/ScrollSync.h"

#include <QSplitter>

class EditorViewModel;
class MarkdownTextView;
class PreviewView;

// Split mode: the Markdown source on the left and the live preview on the
// right, each at least 300 pixels wide, both bound to the editor model.
// Whichever pane the user scrolls, the other follows to the same fraction of
// its own range (ScrollSync decides when, and drops the echoes).
class SplitEditorView : public QSplitter
{
    Q_OBJECT
public:
    static constexpr int minimumPaneWidth = 300;

    explicit SplitEditorView(EditorViewModel &model, QWidget *parent = nullptr);

    MarkdownTextView *textView() const { return m_textView; }
    PreviewView *preview() const { return m_preview; }

private:
    void refresh();

    EditorViewModel &m_model;
    ScrollSync m_sync;
    MarkdownTextView *m_textView;
    PreviewView *m_preview;
};
