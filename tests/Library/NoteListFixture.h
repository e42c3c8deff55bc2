#pragma once

#include "FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "LibraryFixture.h"

// The notes list's controller over a LibraryFixture, its dialogs answered by
// a fake. The list is not loaded: a test calls initialLoad when it needs it.
struct NoteListFixture : LibraryFixture
{
    FakeNoteListPrompts prompts;
    NoteListController controller{state, notifications, prompts};
};
