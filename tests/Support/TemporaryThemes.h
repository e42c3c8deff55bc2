#pragma once

#include "Rendering/Theme.h"
#include "Rendering/ThemeManager.h"
#include "Support/TemporarySettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A fresh user's themes for one test: empty settings (bound to the interface
// language and size), an empty Themes folder of its own, and theme managers
// over both with a desktop appearance the test controls.
class TemporaryThemes
{
public:
    bool isValid() const { return m_dir.isValid(); }
    Settings &settings() { return m_settings.settings(); }
    QString settingsPath() const { return m_settings.path(); }
    InterfaceBinding &binding() { return m_settings.binding(); }
    QString folder() const { return m_dir.path(); }
    QString themesDirectory() const { return m_dir.filePath(QStringLiteral("Themes")); }

    // Whether the desktop prefers dark; read by every manager made here.
    void setPrefersDark(bool dark) { m_dark = dark; }

    // Writes a theme file into the Themes folder, as a user would leave it.
    void putTheme(const Theme &theme, const QString &fileName = QString())
    {
        QDir().mkpath(themesDirectory());
        ThemeManager::writeThemeFile(
            theme,
            QDir(themesDirectory())
                .filePath(fileName.isEmpty() ? Theme::fileName(theme.name) : fileName));
    }

    // A new manager over the folder and settings, as at a launch.
    std::unique_ptr<ThemeManager> makeManager()
    {
        return std::make_unique<ThemeManager>(themesDirectory(), settings(),
                                              [this] { return m_dark; });
    }

private:
    QTemporaryDir m_dir;
    TemporarySettings m_settings;
    bool m_dark = false;
};
