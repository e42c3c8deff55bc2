#pragma once

#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Support/TemporarySettings.h"
#include "Support/TemporaryStore.h"

// What the notes list and the sidebar stand on, fresh for each test: settings
// over a temporary file, an empty store in a temporary folder, the shared
// application state and the notifications hub.
struct LibraryFixture
{
    TemporarySettings settings;
    TemporaryStore store;
    AppState state;
    AppNotifications notifications;

    SqliteConnection &db() { return store.db(); }
};
