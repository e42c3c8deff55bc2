#include "Editor/Views/SplitEditorView.h"

#include "Base/Views/SplitterSharing.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Preview/Views/PreviewView.h"

SplitEditorView::SplitEditorView(EditorViewModel &model, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_model(model)
    , m_textView(new MarkdownTextView({}, this))
    , m_preview(new PreviewView({}, this))
{
    m_textView->setMinimumWidth(minimumPaneWidth);
    m_preview->setMinimumWidth(minimumPaneWidth);
    setChildrenCollapsible(false);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
    setSizes({minimumPaneWidth, minimumPaneWidth});
    new SplitterSharing(this, {{0, 1}}, {0, 1});

    for (auto signal :
         {&EditorViewModel::contentChanged, &EditorViewModel::editorThemeChanged,
          &EditorViewModel::scrollPercentChanged, &EditorViewModel::scrollSourceChanged,
          &EditorViewModel::htmlBodyChanged, &EditorViewModel::htmlPreviewChanged})
        connect(&model, signal, this, &SplitEditorView::refresh);
    connect(m_textView, &MarkdownTextView::selectedRangeChanged, this, [this] {
        const TextRange range = m_textView->selectedRange();
        m_model.setSelection(int(range.start), int(range.length));
    });
    refresh();
    model.setActiveTextView(m_textView);
}

void SplitEditorView::refresh()
{
    EditorViewModel *model = &m_model;
    ScrollSync *sync = &m_sync;

    MarkdownTextViewFields text;
    text.text = m_model.content();
    text.theme = m_model.editorTheme();
    const ScrollSync::Follow editorFollow =
        m_sync.forEditor(m_model.scrollPercent(), m_model.scrollSource());
    text.scrollPercent = editorFollow.percent;
    text.scrollSource = editorFollow.source;
    text.onTextChanged = [model](const QString &changed) { model->contentDidChange(changed); };
    text.onImagePaste = [model](const QByteArray &data, const QString &name) {
        return model->saveImageAttachment(data, name);
    };
    text.onScrollChanged = [model, sync](double fraction) {
        if (const std::optional<double> recorded = sync->editorScrolled(fraction))
            model->reportEditorScroll(*recorded);
    };
    m_textView->apply(text);

    PreviewViewFields page;
    page.html = m_model.htmlPreview();
    page.bodyHTML = m_model.htmlBody();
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
