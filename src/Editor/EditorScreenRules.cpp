/*
 * Carries out the editor screen's reactions as free functions over an EditorViewModel: following
 * the notes list's selection, reading the open note's file again, producing the reader and e-mail
 * bodies, and placing an assistant's result. None keeps state between calls. Each reads what it
 * needs from the model when it is called. The selection link made by followSelection has the model
 * as its connection context, so Qt ends it when the model is destroyed.
 */
#include "Editor/EditorScreenRules.h"

#include "Editor/EditorTextView.h"
#include "Editor/EditorViewModel.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/NoteHtmlBody.h"
#include "State/AppState.h"

namespace EditorScreenRules {

void followSelection(EditorViewModel &model, AppState &appState)
{
    QObject::connect(&appState, &AppState::selectedNoteChanged, &model,
                     [&model, &appState] { selectedNoteChanged(model, appState.selectedNote()); });
    // The signal reports only later changes, so the current selection is applied once here.
    if (appState.selectedNote())
        selectedNoteChanged(model, appState.selectedNote());
}

void selectedNoteChanged(EditorViewModel &model, const std::optional<Note> &note)
{
    if (!note) {
        model.clear();
        return;
    }
    // Same id as the open note: only its stored state is taken, and the typing in the editor
    // stays.
    if (model.note() && model.note()->id == note->id) {
        model.adoptStoredNote(*note);
        return;
    }
    model.load(*note);
}

void reloadCurrentNoteFromDisk(EditorViewModel &model)
{
    // A modified note is never reloaded, so unsaved edits are not discarded.
    if (!model.note() || model.isModified())
        return;
    // The note is copied before load() changes the model's note.
    const Note note = *model.note();
    model.load(note);
}

QString readerBody(EditorViewModel &model)
{
    // The body of the last render, brought up to date with a pending edit
    // (whose save still comes after its pause).
    if (model.hasPendingEdit())
        model.renderPreview();
    const QString body = model.htmlBody();
    // An empty body (no render yet) makes the text be rendered afresh here.
    if (!body.isEmpty())
        return body;
    return MarkdownParserService().renderHTML(model.content());
}

std::optional<QString> emailPage(EditorViewModel &model, const Theme &theme)
{
    if (!model.note())
        return std::nullopt;
    // The preview body may carry local files as data addresses; the message
    // is built from the text again with stored images only.
    NoteHtmlBody::ImageSources storedImagesOnly;
    // Only stored images get a source; no local image source is set, so local files stay out of
    // the message.
    storedImagesOnly.attachmentURI = [&model](const QUuid &id) { return model.preview().attachmentURI(id); };
    const QString body =
        NoteHtmlBody::build(MarkdownParserService(), model.content(), storedImagesOnly);
    return MarkdownParserService::emailDocument(model.currentTitle(), body, theme.typography);
}

TextReplacement assistantReplacement(AssistantInsertion insertion, int selectionStart,
                                     int selectionLength, int textLength, const QString &result)
{
    // Both inputs are clamped to the text: with textLength 10, start 12 and length 5 become 10 and
    // 0; start 4 and length 20 become 4 and 6.
    const int start = qBound(0, selectionStart, textLength);
    const int length = qBound(0, selectionLength, textLength - start);
    switch (insertion) {
    case AssistantInsertion::atCursor:
        return {start, 0, result};
    case AssistantInsertion::replaceSelection:
        return {start, length, result};
    case AssistantInsertion::replaceDocument:
        return {0, textLength, result};
    case AssistantInsertion::atTop:
        break;
    }
    // atTop inserts at position 0 with a blank line after the result, so it stands as a paragraph
    // of its own.
    return {0, 0, result + QStringLiteral("\n\n")};
}

void applyAssistantResult(EditorViewModel &model, AssistantInsertion insertion,
                          const QString &result)
{
    EditorTextView *view = model.activeTextView();
    // Without a text view the result is dropped rather than written into the model's content.
    if (!view)
        return;
    const TextReplacement replacement =
        assistantReplacement(insertion, model.selectionStart(), model.selectionLength(),
                             int(model.content().size()), result);
    view->replaceText(replacement.start, replacement.length, replacement.text);
}

} // namespace EditorScreenRules
