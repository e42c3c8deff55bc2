/*
 * Carries the editor model's state to a Markdown text view and the view's edits, selection and
 * scrolling back to the model. Four model signals, and a change of content the view does not
 * already show, each rebuild the fields and hand them to the view through apply(). The binding is
 * a child of the view, so it goes with the view, and it deletes itself when the model is
 * destroyed.
 */
#include "Editor/Views/MarkdownTextViewBinding.h"

#include "Editor/EditorViewModel.h"
#include "Editor/ScrollSync.h"
#include "Editor/Views/MarkdownTextView.h"

MarkdownTextViewBinding::MarkdownTextViewBinding(MarkdownTextView &view, EditorViewModel &model,
                                                 ScrollSync *sharedScrolling)
    : QObject(&view)
    , m_view(view)
    , m_model(model)
    , m_sync(sharedScrolling)
{
    for (auto signal :
         {&EditorViewModel::editorThemeChanged, &EditorViewModel::scrollPercentChanged,
          &EditorViewModel::scrollSourceChanged, &EditorViewModel::htmlBodyChanged})
        connect(&model, signal, this, &MarkdownTextViewBinding::refresh);
    // The view's own edits come back as a change of the model's text, which
    // then is the view's text: nothing to hand back.
    connect(&model, &EditorViewModel::contentChanged, this, [this] {
        // The view's own edit gives the model text that follows the view's document, so no refresh
        // is needed; any other change of content is pushed to the view.
        if (!m_model.contentFollows(m_view.documentText()))
            refresh();
    });
    connect(&view, &MarkdownTextView::selectedRangeChanged, this, [this] {
        const TextRange range = m_view.selectedRange();
        m_model.setSelection(int(range.start), int(range.length));
    });
    // The binding refers to the model by reference, so it cannot outlive it.
    connect(&model, &QObject::destroyed, this, [this] { delete this; });
    refresh();
    // Done after the first refresh, so the model's commands find a view that already holds its
    // fields.
    model.setActiveTextView(&view);
}

MarkdownTextViewFields MarkdownTextViewBinding::fields() const
{
    MarkdownTextViewFields fields;
    // While the model follows the view's text, the view already shows it.
    if (!m_model.contentFollows(m_view.documentText()))
        fields.text = m_model.content();
    fields.theme = m_model.editorTheme();
    // The callbacks capture the model, not the binding, so they reach the model directly.
    EditorViewModel *model = &m_model;
    fields.onTextChanged = [model](const std::shared_ptr<const DocumentText> &text) {
        model->textViewDidChange(text);
    };
    fields.onImagePaste = [model](const QByteArray &data, const QString &name) {
        return model->saveImageAttachment(data, name);
    };
    fields.mayInsertText = [model](qsizetype start, qsizetype length, const QString &text) {
        return model->admitsInsertion(start, length, text);
    };
    // Without a ScrollSync the scroll fields stay at their defaults and no scroll callback is set.
    if (ScrollSync *sync = m_sync) {
        const ScrollSync::Follow follow =
            sync->forEditor(m_model.scrollPercent(), m_model.scrollSource());
        fields.scrollPercent = follow.percent;
        fields.scrollSource = follow.source;
        fields.onScrollChanged = [model, sync](double fraction) {
            // The sync answers with no value for a move it drops, and then nothing is reported.
            if (const std::optional<double> recorded = sync->editorScrolled(fraction))
                model->reportEditorScroll(*recorded);
        };
    }
    return fields;
}

void MarkdownTextViewBinding::refresh()
{
    m_view.apply(fields());
}
