#include "Editor/Views/SplitEditorView.h"

#include "Base/Views/SplitterSharing.h"
#include "Base/Views/YieldingWidth.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/MarkdownTextViewBinding.h"
#include "Preview/Views/PreviewView.h"

#include <algorithm>

SplitEditorView::SplitEditorView(EditorViewModel &model, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_model(model)
    , m_textView(new MarkdownTextView({}, this))
    , m_preview(new PreviewView({}, this))
{
    // On a screen too small for every column, the preview gives way after
    // the sidebar and before the notes list; should the text still lack a
    // readable width with the list narrowed too, the preview folds away.
    m_textView->keepReadableWidth();
    new YieldingWidth(m_preview, minimumPaneWidth, floorPaneWidth, YieldingWidth::previewTier,
                      YieldingWidth::previewFoldTier);
    setChildrenCollapsible(false);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
    // Even from the start: the panes then share every change evenly.
    const int even = std::max(m_textView->minimumWidth(), m_preview->minimumWidth());
    setSizes({even, even});
    new SplitterSharing(this, {{0, 1}}, {0, 1});

    new MarkdownTextViewBinding(*m_textView, model, &m_sync);
    // The preview shows the rendered page, not the text: a keystroke leaves
    // it alone (no scroll sent to the page per key) until the render that
    // ends the pause brings a new body.
    for (auto signal :
         {&EditorViewModel::editorThemeChanged, &EditorViewModel::scrollPercentChanged,
          &EditorViewModel::scrollSourceChanged, &EditorViewModel::htmlBodyChanged,
          &EditorViewModel::htmlPreviewChanged})
        connect(&model, signal, this, &SplitEditorView::refreshPreview);
    refreshPreview();
}

void SplitEditorView::refreshPreview()
{
    EditorViewModel *model = &m_model;
    ScrollSync *sync = &m_sync;
    PreviewViewFields page;
    page.html = m_model.htmlPreview();
    page.bodyHTML = m_model.htmlBody();
    page.bodyUtf8 = m_model.htmlBodyUtf8();
    page.theme = m_model.editorTheme();
    const ScrollSync::Follow previewFollow =
        m_sync.forPreview(m_model.scrollPercent(), m_model.scrollSource());
    page.scrollPercent = previewFollow.percent;
    page.scrollSource = previewFollow.source;
    page.onScrollChanged = [model, sync](double fraction) {
        if (const std::optional<double> recorded = sync->previewScrolled(fraction))
            model->reportPreviewScroll(*recorded);
    };
    m_preview->apply(page);
}
