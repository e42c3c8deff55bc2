#pragma once

#include "Library/FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/PendingLocalFiles.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Support/TemporarySettings.h"
#include "Support/TinyFileSystem.h"

#include <QStringLiteral>

#include <memory>

// The notes list's controller over a store on a file system of a megabyte,
// to see what the list does when the disk is full (disk.fill()). Mounting
// needs a right a test may lack: then disk.isMounted() is false and no
// store is made. The list is not loaded: a test calls initialLoad.
struct TinyDiskNoteList
{
    TinyFileSystem disk{1024};
    TemporarySettings settings;
    AppState state;
    AppNotifications notifications;
    FakeNoteListPrompts prompts;
    PendingLocalFiles pending;
    NoteListController controller{state, notifications, pending, prompts};
    std::unique_ptr<PersistenceController> store = disk.isMounted()
        ? std::make_unique<PersistenceController>(disk.filePath(QStringLiteral("qelFolian.sqlite")))
        : nullptr;
};
