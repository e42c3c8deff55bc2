#pragma once

#include "Base/Settings.h"

#include <QTemporaryDir>

// Points the program's shared settings at an empty file in a temporary
// folder for as long as it lives, so a test starts from the defaults and
// never reads or writes the user's settings. Create one per test function
// that depends on settings.
class TemporarySettings
{
public:
    TemporarySettings();

    Settings &settings() { return Settings::shared(); }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
