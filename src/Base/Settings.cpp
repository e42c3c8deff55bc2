/*
 * Keeps the user's settings in an INI file through QSettings, or in an in-memory hash when the
 * path names something other than a regular file. Every read goes through value(), which supplies
 * the default table's entry for an absent key; the typed getters then convert the value and fall
 * back to the default again when the stored text does not convert. Every write goes through
 * setValue() or remove(), which write the file at once and emit changed(key) only when the value
 * really changed.
 */
#include "Base/Settings.h"

#include "Base/Log.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

const QHash<QString, QVariant> &defaults()
{
    // Built once, on the first call; a key without an entry reads as an invalid QVariant. Model
    // keys are the prefix plus a provider's raw value, such as "aiModel_openai" with "gpt-4o".
    static const QHash<QString, QVariant> table{
        {Settings::appLanguageKey, QStringLiteral("pl")},
        {Settings::uiSizeKey, QStringLiteral("normal")},
        {Settings::editorFontSizeKey, 15.0},
        {Settings::editorLineSpacingKey, 1.6},
        {Settings::autoSaveIntervalKey, 5.0},
        {Settings::trashRetentionDaysKey, 30},
        {Settings::defaultEditorModeKey, QStringLiteral("split")},
        {Settings::autoCloseBracketsKey, true},
        {Settings::spellCheckingKey, true},
        {Settings::selectedThemeIDKey, QString()},
        {Settings::aiProviderKey, QStringLiteral("claude")},
        {Settings::aiModelKeyPrefix + QStringLiteral("claude"),
         QStringLiteral("claude-sonnet-4-5-20250929")},
        {Settings::aiModelKeyPrefix + QStringLiteral("openai"), QStringLiteral("gpt-4o")},
        {Settings::aiModelKeyPrefix + QStringLiteral("gemini"), QStringLiteral("gemini-2.0-flash")},
        {Settings::websiteAddressKey, QString()},
        {Settings::supportEmailKey, QString()},
        {Settings::updateFeedURLKey, QString()},
        {Settings::exportFolderKey, QString()},
    };
    return table;
}

} // namespace

Settings::Settings(const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_path(iniPath)
{
    struct stat file;
    // A path that does not exist yet passes, and QSettings creates the file on first write; only
    // an existing non-regular path is refused. stat follows symbolic links, so a link to a regular
    // file is used.
    if (::stat(QFile::encodeName(iniPath).constData(), &file) == 0 && !S_ISREG(file.st_mode)) {
        Log::line(QStringLiteral("The settings file is not a regular file; the defaults apply "
                                 "and changes are not stored: ") +
                  iniPath);
        // m_settings stays null, which sends every later read and write to m_unstored.
        return;
    }
    m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::userSettingsFile()
{
    // On Linux this is usually ~/.config/qel Folian/settings.ini.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/qel Folian");
    return folder + QStringLiteral("/settings.ini");
}

QString Settings::fileName() const
{
    return m_settings ? m_settings->fileName() : m_path;
}

QVariant Settings::defaultValue(const QString &key)
{
    return defaults().value(key);
}

QVariant Settings::value(const QString &key) const
{
    // m_unstored holds only what was set during this run.
    if (!m_settings)
        return m_unstored.value(key, defaultValue(key));
    return m_settings->value(key, defaultValue(key));
}

bool Settings::contains(const QString &key) const
{
    return m_settings ? m_settings->contains(key) : m_unstored.contains(key);
}

void Settings::setValue(const QString &key, const QVariant &newValue)
{
    // Only a stored key can be skipped: setting editorFontSize to 15 when nothing is stored still
    // stores it and emits changed, although value() already gave 15.
    const bool had = contains(key);
    // Read without a default, so the test compares against what is stored; isValid() keeps an
    // invalid value from matching a stored empty string, as both give empty text.
    const QVariant before = m_settings ? m_settings->value(key) : m_unstored.value(key);
    // INI files keep every value as text; compare as text so that 15 and
    // "15" read back from disk count as the same value.
    if (had && before.toString() == newValue.toString() && before.isValid() == newValue.isValid())
        return;
    if (m_settings) {
        m_settings->setValue(key, newValue);
        // Writes to disk now rather than whenever QSettings would next sync.
        m_settings->sync();
    } else {
        m_unstored.insert(key, newValue);
    }
    emit changed(key);
}

void Settings::remove(const QString &key)
{
    // Removing an absent key does nothing and emits nothing.
    if (!contains(key))
        return;
    const QVariant before = value(key);
    if (m_settings) {
        m_settings->remove(key);
        m_settings->sync();
    } else {
        m_unstored.remove(key);
    }
    // Compared after the default applies: removing a stored "normal" uiSize still reads "normal"
    // and emits nothing, while removing "large" emits changed.
    if (value(key).toString() != before.toString())
        emit changed(key);
}

QString Settings::string(const QString &key) const
{
    const QVariant stored = value(key);
    // A value that cannot become text, or an invalid one, gives the key's default.
    if (!stored.canConvert<QString>())
        return defaultValue(key).toString();
    return stored.toString();
}

double Settings::number(const QString &key) const
{
    bool ok = false;
    // A hand-edited "abc" or an empty value fails to convert, so editorFontSize reads 15.0.
    const double stored = value(key).toDouble(&ok);
    return ok ? stored : defaultValue(key).toDouble();
}

QString Settings::appLanguage() const
{
    return string(appLanguageKey);
}
void Settings::setAppLanguage(const QString &rawValue)
{
    setValue(appLanguageKey, rawValue);
}

QString Settings::uiSize() const
{
    return string(uiSizeKey);
}
void Settings::setUiSize(const QString &rawValue)
{
    setValue(uiSizeKey, rawValue);
}

double Settings::editorFontSize() const
{
    return number(editorFontSizeKey);
}
void Settings::setEditorFontSize(double points)
{
    setValue(editorFontSizeKey, points);
}

double Settings::editorLineSpacing() const
{
    return number(editorLineSpacingKey);
}
void Settings::setEditorLineSpacing(double factor)
{
    setValue(editorLineSpacingKey, factor);
}

double Settings::autoSaveInterval() const
{
    return number(autoSaveIntervalKey);
}
void Settings::setAutoSaveInterval(double seconds)
{
    setValue(autoSaveIntervalKey, seconds);
}

int Settings::trashRetentionDays() const
{
    bool ok = false;
    const int stored = value(trashRetentionDaysKey).toInt(&ok);
    // Text that is not a whole number, such as "30.5", fails toInt and reads as 30.
    return ok ? stored : defaultValue(trashRetentionDaysKey).toInt();
}
void Settings::setTrashRetentionDays(int days)
{
    setValue(trashRetentionDaysKey, days);
}

QString Settings::defaultEditorMode() const
{
    return string(defaultEditorModeKey);
}
void Settings::setDefaultEditorMode(const QString &rawValue)
{
    setValue(defaultEditorModeKey, rawValue);
}

static bool readBool(const QVariant &stored, bool fallback)
{
    // Accepts true, false, 1 and 0 in any case with spaces around them; " TRUE " gives true, while
    // "yes" gives the fallback, which is true as in the default table.
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

bool Settings::autoCloseBrackets() const
{
    return readBool(value(autoCloseBracketsKey), true);
}
void Settings::setAutoCloseBrackets(bool on)
{
    setValue(autoCloseBracketsKey, on);
}

bool Settings::spellChecking() const
{
    return readBool(value(spellCheckingKey), true);
}
void Settings::setSpellChecking(bool on)
{
    setValue(spellCheckingKey, on);
}

QString Settings::selectedThemeID() const
{
    return string(selectedThemeIDKey);
}
void Settings::setSelectedThemeID(const QString &themeID)
{
    // An empty ID removes the key rather than storing empty text, so the default applies again.
    if (themeID.isEmpty())
        remove(selectedThemeIDKey);
    else
        setValue(selectedThemeIDKey, themeID);
}

QString Settings::aiProvider() const
{
    return string(aiProviderKey);
}
void Settings::setAiProvider(const QString &rawValue)
{
    setValue(aiProviderKey, rawValue);
}

QString Settings::aiModelKey(const QString &providerRawValue)
{
    // For example, "openai" gives "aiModel_openai".
    return aiModelKeyPrefix + providerRawValue;
}

QString Settings::aiModel(const QString &providerRawValue) const
{
    // A provider with no default entry and nothing stored reads as empty text.
    return string(aiModelKey(providerRawValue));
}

void Settings::setAiModel(const QString &providerRawValue, const QString &model)
{
    setValue(aiModelKey(providerRawValue), model);
}

// These three have no setter; they come from the file or from their empty defaults.
QString Settings::websiteAddress() const
{
    return string(websiteAddressKey);
}
QString Settings::supportEmail() const
{
    return string(supportEmailKey);
}
QString Settings::updateFeedURL() const
{
    return string(updateFeedURLKey);
}

QString Settings::exportFolder() const
{
    return string(exportFolderKey);
}
void Settings::setExportFolder(const QString &path)
{
    setValue(exportFolderKey, path);
}
