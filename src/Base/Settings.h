#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The user's settings: one key/default table over QSettings, typed getters
// and setters, and changed(key) after every write that really changed a
// stored value, so windows can rebuild texts and sizes at once.
//
// Reading a key that was never written gives its default, and the default is
// not written. Values of the wrong type (a hand-edited file, an older
// version) read as the default too.
//
// main creates the program's one instance over userSettingsFile() and hands
// it to whoever needs it; tests make their own over a temporary file.
class Settings : public QObject
{
    Q_OBJECT
public:
    // Keys, exactly as stored.
    static inline const QString appLanguageKey = QStringLiteral("appLanguage");
    static inline const QString uiSizeKey = QStringLiteral("uiSize");
    static inline const QString editorFontSizeKey = QStringLiteral("editorFontSize");
    static inline const QString editorLineSpacingKey = QStringLiteral("editorLineSpacing");
    static inline const QString autoSaveIntervalKey = QStringLiteral("autoSaveInterval");
    static inline const QString trashRetentionDaysKey = QStringLiteral("trashRetentionDays");
    static inline const QString defaultEditorModeKey = QStringLiteral("defaultEditorMode");
    static inline const QString autoCloseBracketsKey = QStringLiteral("autoCloseBrackets");
    static inline const QString spellCheckingKey = QStringLiteral("spellChecking");
    static inline const QString selectedThemeIDKey = QStringLiteral("selectedThemeID");
    static inline const QString aiProviderKey = QStringLiteral("aiProvider");
    static inline const QString aiModelKeyPrefix = QStringLiteral("aiModel_");
    // Where the maker's site, support address and update feed live. None is
    // set by default: the menu items that need one stay disabled.
    static inline const QString websiteAddressKey = QStringLiteral("websiteAddress");
    static inline const QString supportEmailKey = QStringLiteral("supportEmail");
    static inline const QString updateFeedURLKey = QStringLiteral("updateFeedURL");
    // The folder the last export was saved in; none at first.
    static inline const QString exportFolderKey = QStringLiteral("exportFolder");

    // Settings stored in the INI file at iniPath (created on first write).
    // Something other than a regular file at iniPath (a FIFO, a device, a
    // folder) is neither read, which could wait for ever, nor written over:
    // the settings then start from their defaults and changes are kept for
    // this run only (isStored() is false).
    explicit Settings(const QString &iniPath, QObject *parent = nullptr);
    ~Settings() override;

    // The user's settings file: settings.ini in the "qel Folian" folder of
    // the configuration location.
    static QString userSettingsFile();

    QString fileName() const;
    // False when the file at fileName() is not a regular file, so that no
    // setting is read from it or stored in it.
    bool isStored() const { return m_settings != nullptr; }

    // The default of a key; an invalid QVariant for a key without one.
    static QVariant defaultValue(const QString &key);
    // The stored value, or the key's default when nothing is stored.
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    // Stores a value; emits changed(key) when the stored value differs.
    void setValue(const QString &key, const QVariant &value);
    // Forgets a stored value, so the default applies again.
    void remove(const QString &key);

    // "pl" unless something else is stored; the raw stored string.
    QString appLanguage() const;
    void setAppLanguage(const QString &rawValue);
    // "normal" unless something else is stored; the raw stored string.
    QString uiSize() const;
    void setUiSize(const QString &rawValue);
    double editorFontSize() const;
    void setEditorFontSize(double points);
    double editorLineSpacing() const;
    void setEditorLineSpacing(double factor);
    double autoSaveInterval() const;
    void setAutoSaveInterval(double seconds);
    int trashRetentionDays() const;
    void setTrashRetentionDays(int days);
    QString defaultEditorMode() const;
    void setDefaultEditorMode(const QString &rawValue);
    bool autoCloseBrackets() const;
    void setAutoCloseBrackets(bool on);
    bool spellChecking() const;
    void setSpellChecking(bool on);
    // Empty when no theme was chosen (the built-in theme that matches the
    // system appearance applies).
    QString selectedThemeID() const;
    void setSelectedThemeID(const QString &themeID);
    QString aiProvider() const;
    void setAiProvider(const QString &rawValue);
    // The model chosen for a provider's raw value ("claude", "openai",
    // "gemini"); its default when none was chosen.
    QString aiModel(const QString &providerRawValue) const;
    void setAiModel(const QString &providerRawValue, const QString &model);
    static QString aiModelKey(const QString &providerRawValue);

    QString websiteAddress() const;
    QString supportEmail() const;
    // Empty when no update feed is configured: update checks are then off.
    QString updateFeedURL() const;

    // Empty until something was exported.
    QString exportFolder() const;
    void setExportFolder(const QString &path);

signals:
    void changed(const QString &key);

private:
    QString string(const QString &key) const;
    double number(const QString &key) const;

    QString m_path;
    // Null when the file cannot be used; the values of this run are kept
    // in m_unstored then.
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_unstored;
};
