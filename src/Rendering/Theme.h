#pragma once

#include "Base/AppError.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One theme: the colours and fonts of every rendered page and of the source
// editor, and whether the main window is drawn light or dark. A plain value;
// a theme changes by making a changed copy and handing it to its owner.
struct Theme
{
    enum class Appearance { Light, Dark };

    struct ThemeColors
    {
        QString background;
        QString foreground;
        QString accent;
        QString sidebar;
        QString sidebarText;
        QString editor;
        QString editorText;
        QString heading;
        QString link;
        QString codeBackground;
        QString codeForeground;
        QString blockquoteBorder;
        QString blockquoteText;
        QString selection;
        QString cursor;

        friend bool operator==(const ThemeColors &, const ThemeColors &) = default;
    };

    struct ThemeTypography
    {
        QString fontFamily;
        QString monoFontFamily;
        double baseFontSize = 15.0;
        double lineHeight = 1.6;

        friend bool operator==(const ThemeTypography &, const ThemeTypography &) = default;
    };

    QUuid id = QUuid::createUuid();
    QString name;
    qint64 version = 1;
    Appearance appearance = Appearance::Light;
    ThemeColors colors;
    ThemeTypography typography;
    bool isBuiltIn = false;

    friend bool operator==(const Theme &, const Theme &) = default;

    // The three themes built into the application. Each has a fixed
    // identifier, so that a chosen built-in theme is still chosen after a
    // restart.
    static const Theme &light();
    static const Theme &dark();
    static const Theme &sepia();

    static QString appearanceRawValue(Appearance appearance);
    // Exactly "light" or "dark"; anything else gives no value.
    static std::optional<Appearance> appearanceFromRawValue(const QString &raw);

    // The identifier as stored in theme files and settings: upper case, with
    // hyphens, without braces.
    QString idString() const;

    // The theme file: a UTF-8 JSON object, pretty-printed, keys sorted at
    // every level. Throws ThemeFileError when the theme has no JSON form (a
    // size or line height that is not a finite number).
    QByteArray toFileData() const;

    // Reads a theme file. Every key is required and strictly typed; unknown
    // keys are ignored. Throws ThemeFileError naming the first fault.
    static Theme fromFileData(const QByteArray &data);

    // The file name a theme of this name is stored under in the Themes
    // folder: spaces become "-", the result is lower-cased and ".qeltheme" is
    // appended. A name shared with the theme may hold anything, so the result
    // never contains "/" or a NUL and never starts with "." (it cannot leave
    // the folder or hide there), and an empty name still gives a usable name.
    static QString fileName(const QString &name);
};

size_t qHash(const Theme::ThemeColors &colors, size_t seed = 0);
size_t qHash(const Theme::ThemeTypography &typography, size_t seed = 0);
size_t qHash(const Theme &theme, size_t seed = 0);

// A theme file that cannot be read or a theme that cannot be written.
class ThemeFileError : public AppError
{
public:
    using AppError::AppError;
};

Q_DECLARE_METATYPE(Theme)
