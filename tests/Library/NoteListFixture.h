#pragma once

#include "FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "LibraryFixture.h"
#include "State/PendingLocalFiles.h"

// The notes list's controller over a LibraryFixture, its dialogs answered by
// a fake. The list is not loaded: a test calls initialLoad when it needs it.
struct NoteListFixture : LibraryFixture
{
    FakeNoteListPrompts prompts;
    PendingLocalFiles pendingLocalFiles;
    NoteListController controller{state, notifications, pendingLocalFiles, prompts};
};
