#pragma once

#include "Editor/ScrollSync.h"

#include <QSplitter>

class EditorViewModel;
class MarkdownTextView;
class PreviewView;

// Split mode: the Markdown source on the left and the live preview on the
// right, both bound to the editor model. The panes share the width evenly
// as it changes; the source keeps a readable width (MarkdownTextView::
// keepReadableWidth), the preview at least 200 pixels (so the sidebar, the
// list and the assistant's panel fit beside them in a narrow window), 160
// on a screen too small for that (narrower, a line holds a word or two),
// and on a screen too small even for a readable source beside it the
// preview folds away until there is room.
// Whichever pane the user scrolls, the other follows to the same fraction of
// its own range (ScrollSync decides when, and drops the echoes).
class SplitEditorView : public QSplitter
{
    Q_OBJECT
public:
    static constexpr int minimumPaneWidth = 200;
    static constexpr int floorPaneWidth = 160;

    explicit SplitEditorView(EditorViewModel &model, QWidget *parent = nullptr);

    MarkdownTextView *textView() const { return m_textView; }
    PreviewView *preview() const { return m_preview; }

private:
    void refreshPreview();

    EditorViewModel &m_model;
    ScrollSync m_sync;
    MarkdownTextView *m_textView;
    PreviewView *m_preview;
};
