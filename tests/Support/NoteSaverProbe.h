#pragma once

#include "Editor/NoteSaver.h"

// Reaches the writer of an editor's saver from a test, to hold its thread
// at a known point or wait for it (NoteWriteQueueProbe).
class NoteSaverProbe
{
public:
    static NoteWriteQueue &writes(NoteSaver &saver) { return saver.m_writes; }
};
