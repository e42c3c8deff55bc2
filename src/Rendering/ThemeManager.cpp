/*
 * Keeps the theme list and the current theme in step with the Themes folder and the stored choice,
 * and turns a theme into page CSS. The constructor runs loadThemes and then loadSelectedTheme,
 * which searches only the list loadThemes built; deleteTheme and importTheme change files on disk
 * and then call loadThemes again. m_availableThemes and m_sourceFiles are parallel lists, replaced
 * together in setAvailableThemes, so entry i of one names the file of entry i of the other. css is
 * static and reads only the given theme and the built-ins, so it needs no manager.
 */
#include "Rendering/ThemeManager.h"

#include "Base/AppLanguage.h"
#include "Base/DataFolder.h"
#include "Base/Settings.h"
#include "Base/UserFileWriter.h"
#include "Platform/RegularFile.h"
#include "Rendering/CssText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace {

// Accepts only the whole string as "#" plus six or eight hex digits, because \A and \z anchor both
// ends: "#1E1E1E" and "#1e1e1eFF" pass, while "#FFF", "red" and "#1E1E1E;}" fail. The pattern is
// compiled once, on first use.
bool isHexColor(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A#(?:[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})\\z"));
    return pattern.match(text).hasMatch();
}

// A theme is a few kilobytes; anything much larger is not one.
constexpr qint64 maxThemeFileBytes = 1024 * 1024;

// Turns a failed read into the reason shown in the import message. Only the file-kind and size
// failures get their own text; the other cases fall back to the system text for the stored error
// number.
QString readFailure(const RegularFile::Contents &contents)
{
    switch (contents.failure) {
    case RegularFile::Failure::notRegularFile:
        return AppLanguage::pick(QStringLiteral("to nie jest zwykły plik"),
                                 QStringLiteral("it is not a regular file"));
    case RegularFile::Failure::tooLarge:
        return AppLanguage::pick(QStringLiteral("plik jest większy niż 1 MB"),
                                 QStringLiteral("the file is larger than 1 MB"));
    case RegularFile::Failure::unreadable:
    case RegularFile::Failure::none:
        break;
    }
    return QString::fromLocal8Bit(std::strerror(contents.errorNumber));
}

// Example: 15.9 gives "15" and -2.5 gives "-2"; NaN and infinity take the light built-in's size.
QString cssSize(double size)
{
    // Whole pixels, the fraction dropped; a size with no whole-number form
    // gives the built-in size instead.
    const double truncated = std::trunc(size);
    // The bounds keep the cast to qint64 below within that type's range, where converting a larger
    // double would be undefined.
    if (!std::isfinite(truncated) || truncated < -9.2e18 || truncated > 9.2e18)
        return QString::number(qint64(Theme::light().typography.baseFontSize));
    return QString::number(qint64(truncated));
}

} // namespace

ThemeManager::ThemeManager(const QString &themesDirectory, Settings &settings,
                           AppearanceSource prefersDark, QObject *parent)
    : QObject(parent)
    , m_themesDirectory(themesDirectory)
    , m_settings(settings)
    , m_prefersDark(std::move(prefersDark))
{
    // A folder that cannot be made leaves the built-ins only.
    QDir().mkpath(m_themesDirectory);
    // Must come before loadSelectedTheme, which finds the stored identifier only among the themes
    // loaded here.
    loadThemes();
    loadSelectedTheme();
}

QString ThemeManager::defaultThemesDirectory()
{
    // Themes are read first at start-up: the data folder is often made here.
    return DataFolder::make() + QLatin1String("/Themes");
}

void ThemeManager::setCurrentTheme(const Theme &theme)
{
    // Theme's == compares every field, identifier and version included, so an edited copy with the
    // same identifier still counts as a change and emits the signal.
    if (theme == m_currentTheme)
        return;
    m_currentTheme = theme;
    emit currentThemeChanged();
}

void ThemeManager::selectTheme(const Theme &theme)
{
    setCurrentTheme(theme);
    // The identifier is stored even when the theme was already current and no signal went out, so
    // picking the automatic theme by hand turns it into a kept choice.
    m_settings.setSelectedThemeID(theme.idString());
}

void ThemeManager::loadThemes()
{
    // Built-ins come first, with empty source paths. Each file that loads adds one theme and one
    // path, so the two lists keep equal length and matching indexes.
    QList<Theme> themes{Theme::light(), Theme::dark(), Theme::sepia()};
    QList<QString> sources{QString(), QString(), QString()};

    const QDir folder(m_themesDirectory);
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::Readable, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString suffix = entry.suffix();
        // suffix() is the text after the last dot and is compared case-sensitively: "a.qeltheme"
        // and "b.json" are read, but "c.JSON" and "d.txt" are not.
        if (suffix != QLatin1String("qeltheme") && suffix != QLatin1String("json"))
            continue;
        const RegularFile::Contents contents =
            RegularFile::read(entry.absoluteFilePath(), maxThemeFileBytes);
        if (!contents.ok())
            continue;
        try {
            // fromFileData throws before either append, so a bad file adds neither a theme nor a
            // path. Two files holding the same identifier are both kept.
            themes.append(Theme::fromFileData(contents.bytes));
            sources.append(entry.absoluteFilePath());
        } catch (const ThemeFileError &) {
            // Not a theme file: skipped, as are unreadable ones.
        }
    }
    setAvailableThemes(std::move(themes), std::move(sources));
}

void ThemeManager::setAvailableThemes(QList<Theme> themes, QList<QString> sourceFiles)
{
    // Paths are replaced even when the themes compare equal, because a file renamed with unchanged
    // content keeps the same themes but moves their source. Only a change in the themes emits
    // availableThemesChanged.
    m_sourceFiles = std::move(sourceFiles);
    if (themes == m_availableThemes)
        return;
    m_availableThemes = std::move(themes);
    emit availableThemesChanged();
}

void ThemeManager::loadSelectedTheme()
{
    // An empty or malformed stored string parses to a null QUuid and goes straight to the system
    // appearance.
    const QUuid stored = QUuid::fromString(m_settings.selectedThemeID());
    if (!stored.isNull()) {
        // The first match wins, and the built-ins are searched first.
        for (const Theme &theme : std::as_const(m_availableThemes)) {
            if (theme.id == stored) {
                setCurrentTheme(theme);
                return;
            }
        }
    }
    applySystemAppearanceTheme();
}

void ThemeManager::applySystemAppearanceTheme()
{
    // An empty function counts as light; the && keeps it from being called.
    const bool dark = m_prefersDark && m_prefersDark();
    setCurrentTheme(dark ? darkTheme() : lightTheme());
    // With fixed built-in identifiers a stored automatic pick would outlive
    // the appearance that made it; only a choice made by the user is kept.
    m_settings.remove(Settings::selectedThemeIDKey);
}

void ThemeManager::deleteTheme(const Theme &theme)
{
    if (theme.isBuiltIn)
        return;

    // Remove the file(s) the theme was read from: the exact entry when the
    // caller holds one, else every loaded entry with its identifier.
    QStringList files;
    // Full equality is tried first, so a theme the caller holds finds only the file it came from,
    // even when several files share its identifier. Built-ins never match here, because their
    // paths are empty.
    for (qsizetype i = 0; i < m_availableThemes.size(); ++i) {
        if (m_availableThemes.at(i) == theme && !m_sourceFiles.at(i).isEmpty())
            files.append(m_sourceFiles.at(i));
    }
    if (files.isEmpty()) {
        // Matching by identifier covers a caller holding an edited copy that no longer equals the
        // loaded theme.
        for (qsizetype i = 0; i < m_availableThemes.size(); ++i) {
            const Theme &loaded = m_availableThemes.at(i);
            if (loaded.id == theme.id && !loaded.isBuiltIn && !m_sourceFiles.at(i).isEmpty())
                files.append(m_sourceFiles.at(i));
        }
    }
    for (const QString &file : std::as_const(files))
        QFile::remove(file); // a failure leaves the file, and the theme reappears

    loadThemes();

    // Compared by identifier, so an edited copy of the current theme still counts as the one
    // deleted.
    if (m_currentTheme.id == theme.id) {
        setCurrentTheme(lightTheme());
        // The fallback is automatic: the next start lets the appearance decide.
        m_settings.remove(Settings::selectedThemeIDKey);
    }
}

QString ThemeManager::filePathFor(const Theme &theme) const
{
    // The path depends on the name alone: two themes with the same name map to one file, and
    // renaming a theme leads to a different file.
    return QDir(m_themesDirectory).filePath(Theme::fileName(theme.name));
}

void ThemeManager::writeTheme(const Theme &theme) const
{
    writeThemeFile(theme, filePathFor(theme));
}

void ThemeManager::writeThemeFile(const Theme &theme, const QString &path)
{
    // toFileData may throw before anything is written, so a theme with no JSON form never touches
    // the file.
    const QByteArray data = theme.toFileData();
    QString reason;
    if (!UserFileWriter::write(path, data, &reason)) {
        throw ThemeFileError(AppLanguage::pick(
            QStringLiteral("Nie można zapisać pliku motywu „%1”: %2").arg(path, reason),
            QStringLiteral("Could not write the theme file “%1”: %2").arg(path, reason)));
    }
}

Theme ThemeManager::importTheme(const QString &filePath)
{
    // Uses the same size cap as loadThemes; a larger file is refused with its own reason.
    const RegularFile::Contents contents = RegularFile::read(filePath, maxThemeFileBytes);
    if (!contents.ok()) {
        const QString reason = readFailure(contents);
        throw ThemeFileError(AppLanguage::pick(
            QStringLiteral("Nie można odczytać pliku „%1”: %2").arg(filePath, reason),
            QStringLiteral("Could not read the file “%1”: %2").arg(filePath, reason)));
    }
    Theme theme = Theme::fromFileData(contents.bytes);
    // Forced off whatever the file says, so the imported copy can later be deleted like any other
    // user theme.
    theme.isBuiltIn = false;

    // A second theme with a known identifier would be indistinguishable in
    // the picker and in the stored choice. Re-importing the file that holds
    // that theme (same name, so the same file) replaces it instead.
    const QString target = filePathFor(theme);
    // Example: a file carrying the dark built-in's identifier meets an entry with an empty path
    // and gets a fresh identifier. A file re-imported under the same name meets its own file at
    // target and keeps its identifier, so writeTheme replaces that file.
    for (qsizetype i = 0; i < m_availableThemes.size(); ++i) {
        if (m_availableThemes.at(i).id != theme.id)
            continue;
        if (m_sourceFiles.at(i).isEmpty() || QFileInfo(m_sourceFiles.at(i)) != QFileInfo(target)) {
            theme.id = QUuid::createUuid();
            break;
        }
    }

    // Written to the path made from the name, so an existing user theme of that name is replaced.
    // loadThemes then lists the new file, and currentTheme is left as it was.
    writeTheme(theme);
    loadThemes();
    return theme;
}

QString ThemeManager::css(const Theme &theme)
{
    // Invalid fields fall back to the built-in of the theme's own appearance, so a dark theme with
    // one bad colour still gets a dark value there.
    const Theme &fallback =
        theme.appearance == Theme::Appearance::Dark ? Theme::dark() : Theme::light();
    // Member pointers let one check serve every field: a value of "red" becomes the fallback's
    // value, while "#FF000080" is kept.
    auto color = [&](QString Theme::ThemeColors::*field) {
        const QString &value = theme.colors.*field;
        return isHexColor(value) ? value : fallback.colors.*field;
    };
    auto font = [&](QString Theme::ThemeTypography::*field) {
        const QString &value = theme.typography.*field;
        return CssText::isSafeFontName(value) ? value : fallback.typography.*field;
    };

    // Only these ten colours reach the page; the sidebar, editor and cursor colours are not part
    // of this CSS.
    const QString background = color(&Theme::ThemeColors::background);
    const QString foreground = color(&Theme::ThemeColors::foreground);
    const QString accent = color(&Theme::ThemeColors::accent);
    const QString heading = color(&Theme::ThemeColors::heading);
    const QString link = color(&Theme::ThemeColors::link);
    const QString codeBackground = color(&Theme::ThemeColors::codeBackground);
    const QString codeForeground = color(&Theme::ThemeColors::codeForeground);
    const QString blockquoteBorder = color(&Theme::ThemeColors::blockquoteBorder);
    const QString blockquoteText = color(&Theme::ThemeColors::blockquoteText);
    const QString selection = color(&Theme::ThemeColors::selection);
    const QString fontFamily = font(&Theme::ThemeTypography::fontFamily);
    const QString monoFontFamily = font(&Theme::ThemeTypography::monoFontFamily);

    // codeBackground also colours the h1 and h2 rules, the table borders and hr. Code inside pre
    // takes the body foreground rather than codeForeground.
    const QStringList lines{
        QStringLiteral(":root {"),
        QStringLiteral("    --bg: %1;").arg(background),
        QStringLiteral("    --fg: %1;").arg(foreground),
        QStringLiteral("    --accent: %1;").arg(accent),
        QStringLiteral("    --heading: %1;").arg(heading),
        QStringLiteral("    --link: %1;").arg(link),
        QStringLiteral("    --code-bg: %1;").arg(codeBackground),
        QStringLiteral("    --code-fg: %1;").arg(codeForeground),
        QStringLiteral("    --quote-border: %1;").arg(blockquoteBorder),
        QStringLiteral("    --quote-text: %1;").arg(blockquoteText),
        QStringLiteral("    --selection: %1;").arg(selection),
        QStringLiteral("}"),
        QStringLiteral("body {"),
        QStringLiteral("    font-family: '%1', -apple-system, BlinkMacSystemFont, sans-serif;")
            .arg(fontFamily),
        QStringLiteral("    font-size: %1px;").arg(cssSize(theme.typography.baseFontSize)),
        QStringLiteral("    line-height: %1;")
            .arg(CssText::lineHeight(theme.typography.lineHeight)),
        QStringLiteral("    color: %1;").arg(foreground),
        QStringLiteral("    background-color: %1;").arg(background),
        QStringLiteral("    margin: 0;"),
        QStringLiteral("    padding: 20px 32px;"),
        QStringLiteral("    -webkit-font-smoothing: antialiased;"),
        QStringLiteral("}"),
        QStringLiteral("h1, h2, h3, h4, h5, h6 {"),
        QStringLiteral("    color: %1;").arg(heading),
        QStringLiteral("    margin-top: 1.5em;"),
        QStringLiteral("    margin-bottom: 0.5em;"),
        QStringLiteral("    font-weight: 600;"),
        QStringLiteral("}"),
        QStringLiteral("h1 { font-size: 2em; border-bottom: 1px solid %1; padding-bottom: 0.3em; }")
            .arg(codeBackground),
        QStringLiteral(
            "h2 { font-size: 1.5em; border-bottom: 1px solid %1; padding-bottom: 0.3em; }")
            .arg(codeBackground),
        QStringLiteral("h3 { font-size: 1.25em; }"),
        QStringLiteral("h4 { font-size: 1.1em; }"),
        QStringLiteral("a { color: %1; text-decoration: none; }").arg(link),
        QStringLiteral("a:hover { text-decoration: underline; }"),
        QStringLiteral("code {"),
        QStringLiteral("    font-family: '%1', 'SF Mono', Menlo, monospace;").arg(monoFontFamily),
        QStringLiteral("    background-color: %1;").arg(codeBackground),
        QStringLiteral("    color: %1;").arg(codeForeground),
        QStringLiteral("    padding: 2px 6px;"),
        QStringLiteral("    border-radius: 4px;"),
        QStringLiteral("    font-size: 0.9em;"),
        QStringLiteral("}"),
        QStringLiteral("pre {"),
        QStringLiteral("    background-color: %1;").arg(codeBackground),
        QStringLiteral("    padding: 16px;"),
        QStringLiteral("    border-radius: 8px;"),
        QStringLiteral("    overflow-x: auto;"),
        QStringLiteral("}"),
        QStringLiteral("pre code {"),
        QStringLiteral("    background: none;"),
        QStringLiteral("    padding: 0;"),
        QStringLiteral("    color: %1;").arg(foreground),
        QStringLiteral("}"),
        QStringLiteral("blockquote {"),
        QStringLiteral("    border-left: 4px solid %1;").arg(blockquoteBorder),
        QStringLiteral("    color: %1;").arg(blockquoteText),
        QStringLiteral("    margin: 1em 0;"),
        QStringLiteral("    padding: 0.5em 1em;"),
        QStringLiteral("}"),
        QStringLiteral("table {"),
        QStringLiteral("    border-collapse: collapse;"),
        QStringLiteral("    width: 100%;"),
        QStringLiteral("    margin: 1em 0;"),
        QStringLiteral("}"),
        QStringLiteral("th, td {"),
        QStringLiteral("    border: 1px solid %1;").arg(codeBackground),
        QStringLiteral("    padding: 8px 12px;"),
        QStringLiteral("    text-align: left;"),
        QStringLiteral("}"),
        QStringLiteral("th { font-weight: 600; }"),
        QStringLiteral("img { max-width: 100%; border-radius: 4px; }"),
        QStringLiteral("hr { border: none; border-top: 1px solid %1; margin: 2em 0; }")
            .arg(codeBackground),
        QStringLiteral("ul, ol { padding-left: 2em; }"),
        QStringLiteral("li { margin: 0.25em 0; }"),
        QStringLiteral(".task-list-item {"),
        QStringLiteral("    list-style: none;"),
        QStringLiteral("    margin-left: -1.5em;"),
        QStringLiteral("}"),
        QStringLiteral(".task-list-item input[type=\"checkbox\"] {"),
        QStringLiteral("    margin-right: 0.5em;"),
        QStringLiteral("}"),
        QStringLiteral("::selection {"),
        QStringLiteral("    background-color: %1;").arg(selection),
        QStringLiteral("}"),
    };
    // Joined with single newlines, with no newline after the last line.
    return lines.join(QLatin1Char('\n'));
}
