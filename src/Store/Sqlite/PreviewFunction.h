#pragma once

struct sqlite3;

namespace PreviewFunction {

// Registers qf_preview(text) on a connection: the one-line excerpt the notes
// list shows for a note (NoteText::plainPreview with its row length), so the
// store can keep it beside the note instead of the list reading every
// note's whole text. Returns SQLite's result code.
int registerFunction(sqlite3 *db);

// The excerpt length of a list row, in characters.
inline constexpr int rowPreviewLength = 120;

} // namespace PreviewFunction
