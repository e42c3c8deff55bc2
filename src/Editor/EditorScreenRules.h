#pragma once

#include "Rendering/Theme.h"
#include "Store/Model/Note.h"

#include <QString>

#include <optional>

class AppState;
class EditorViewModel;

// The editor screen's reactions, as plain rules over the editor model.
// "Rules", not a controller: they hold no state and own nothing; the view
// calls them with the model and the store it already has.
namespace EditorScreenRules {

// Makes the model show the note selected in the notes list from now on
// (selectedNoteChanged() at each change), and the one selected now, if any.
// Whoever makes the model calls this once; the link ends with the model.
void followSelection(EditorViewModel &model, AppState &appState);

// The selection of the notes list changed: load the note, or empty the
// editor when nothing is selected. The open note announced again (after a
// save, a pin, an archive) is not loaded again: its new stored state is
// taken and the text being edited stays.
void selectedNoteChanged(EditorViewModel &model, const std::optional<Note> &note);

// The notes list asks for the open note's file to be read again: only while
// there are no edits since it was loaded, so that no edit is lost.
void reloadCurrentNoteFromDisk(EditorViewModel &model);

// The body the reader window shows: the rendered preview body with the last
// edit rendered first; rendered afresh when that body is empty.
QString readerBody(EditorViewModel &model);

// The e-mail page of the open note, with the theme's typography: stored
// images travel inside it as data addresses, local files are never read into
// it. None without a note.
std::optional<QString> emailPage(EditorViewModel &model, const Theme &theme);

// Where an assistant's result goes in the text view's text.
enum class AssistantInsertion { atCursor, replaceSelection, replaceDocument, atTop };

struct TextReplacement
{
    int start = 0;
    int length = 0;
    QString text;
};

// The range a result replaces and the text that replaces it, from the text
// view's selection and text length (UTF-16 units).
TextReplacement assistantReplacement(AssistantInsertion insertion, int selectionStart,
                                     int selectionLength, int textLength, const QString &result);

// Puts an assistant's result into the model's active text view as one
// undoable edit; dropped when there is no text view.
void applyAssistantResult(EditorViewModel &model, AssistantInsertion insertion,
                          const QString &result);

} // namespace EditorScreenRules
