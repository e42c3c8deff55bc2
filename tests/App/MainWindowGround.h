#pragma once

#include "App/AppCommands.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "Support/TemporarySettings.h"
#include "Support/TemporaryStore.h"

#include <QTemporaryDir>

// What a main window under test stands on: settings over a temporary file,
// a themes folder, an empty store, the state, the hub, the commands and the
// themes, made in that order.
struct MainWindowGround
{
    TemporarySettings temporarySettings;
    QTemporaryDir themes;
    TemporaryStore store;
    AppState state;
    AppNotifications notifications;
    AppCommands commands{state, notifications, temporarySettings.settings()};
    ThemeManager themeManager{themes.path(), temporarySettings.settings(), [] { return false; }};
};
