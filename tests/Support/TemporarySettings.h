#pragma once

#include "Base/InterfaceBinding.h"
#include "Base/Settings.h"

#include <QTemporaryDir>

// Settings over an empty file in a temporary folder, for as long as it lives,
// bound to the interface language and size as the program binds its own: a
// test starts from the defaults (Polish, normal size) and never reads or
// writes the user's settings. Create one per test function that depends on
// settings.
class TemporarySettings
{
public:
    TemporarySettings();

    Settings &settings() { return m_settings; }
    QString path() const { return m_path; }
    InterfaceBinding &binding() { return m_binding; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    Settings m_settings;
    InterfaceBinding m_binding;
};
