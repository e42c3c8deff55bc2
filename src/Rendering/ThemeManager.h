#pragma once

#include "Rendering/Theme.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Settings;

// Knows which themes exist and which one is in use: the three built-ins plus
// the user's theme files in the Themes folder, the current theme restored
// from "selectedThemeID" or picked by the system appearance, and the CSS
// every rendered page embeds. Main thread only.
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    // Answers whether the desktop prefers a dark appearance.
    using AppearanceSource = std::function<bool()>;

    // Creates the folder if it is missing, loads the themes and picks the
    // current one. The program makes one, over defaultThemesDirectory(), in
    // main; tests pass their own folder, settings and appearance.
    ThemeManager(const QString &themesDirectory, Settings &settings, AppearanceSource prefersDark,
                 QObject *parent = nullptr);

    // "<data location>/qel Folian/Themes", beside the notes store.
    static QString defaultThemesDirectory();

    const Theme &currentTheme() const { return m_currentTheme; }
    // Emits currentThemeChanged() only when the value really changes.
    void setCurrentTheme(const Theme &theme);
    // Makes a theme current and stores its identifier as the user's choice.
    void selectTheme(const Theme &theme);

    // The built-ins, then the user's themes in file-name order.
    const QList<Theme> &availableThemes() const { return m_availableThemes; }
    const Theme &lightTheme() const { return Theme::light(); }
    const Theme &darkTheme() const { return Theme::dark(); }
    QString themesDirectory() const { return m_themesDirectory; }
    Settings &settings() const { return m_settings; }

    // Reads the Themes folder again. Files that cannot be read or decoded
    // are skipped; a folder that cannot be listed leaves the built-ins.
    void loadThemes();
    // The stored choice when it names a loaded theme, else the system
    // appearance decides.
    void loadSelectedTheme();
    // The light or dark built-in by the system appearance. This automatic
    // pick is not stored: the appearance decides again at the next start
    // until the user chooses a theme.
    void applySystemAppearanceTheme();
    // Removes a user theme's file and reloads; built-ins are left alone. When
    // the deleted theme was current, the light built-in takes its place.
    void deleteTheme(const Theme &theme);

    // The theme's file in the Themes folder.
    QString filePathFor(const Theme &theme) const;
    // Writes a theme file into the Themes folder, atomically, under the name
    // made from the theme's name, replacing a file of that name. Throws
    // ThemeFileError; on failure the old file stays as it was.
    void writeTheme(const Theme &theme) const;
    // Writes a theme file to any path, atomically. Throws ThemeFileError.
    static void writeThemeFile(const Theme &theme, const QString &path);

    // Reads a shared theme file and adds it to the Themes folder as a user
    // theme, then reloads the list; the current theme stays. A theme whose
    // identifier another loaded theme already has gets a fresh identifier.
    // Returns the theme as written. Throws ThemeFileError.
    Theme importTheme(const QString &filePath);

    // The style sheet of a theme. Colours that are not "#RRGGBB" or
    // "#RRGGBBAA" and font names that could end the CSS string or the style
    // element are replaced by the built-in values, so a shared theme file
    // cannot inject markup or script into a page.
    static QString css(const Theme &theme);

signals:
    void currentThemeChanged();
    void availableThemesChanged();

private:
    void setAvailableThemes(QList<Theme> themes, QList<QString> sourceFiles);

    QString m_themesDirectory;
    Settings &m_settings;
    AppearanceSource m_prefersDark;
    Theme m_currentTheme = Theme::light();
    QList<Theme> m_availableThemes;
    // For each entry of m_availableThemes, the file it was read from (empty
    // for the built-ins).
    QList<QString> m_sourceFiles;
};
