#pragma once

#include <QUuid>

// What the editor asks the notes list to do with the note it shows.
enum class NoteActionType {
    togglePin,
    toggleArchive,
    moveToTrash,
};

struct NoteAction
{
    QUuid noteID;
    NoteActionType type = NoteActionType::togglePin;
};
