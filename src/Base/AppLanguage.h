#pragma once

#include <QString>

#include <optional>

// The interface language. Every user-facing text is a Polish/English pair of
// literals resolved through pick() at the moment the text is built, so a
// change shows in every text built after it. The language follows the
// "appLanguage" setting through InterfaceBinding, the one place that sets it;
// Polish until then.
class AppLanguage
{
public:
    enum Language { Polish, English };

    static Language current();
    // Called by InterfaceBinding when the setting changes (and by tests).
    static void setCurrent(Language language);
    // The language a stored "appLanguage" value means: "en" gives English;
    // nothing stored, "pl" and every other string Polish.
    static Language fromStoredValue(const QString &storedValue);
    static bool isEnglish() { return current() == English; }

    // Exactly "pl" and "en" (case-sensitive).
    static std::optional<Language> fromRawValue(const QString &rawValue);
    static QString rawValue(Language language);

    // The Polish text when the current language is Polish, else the English.
    static QString pick(const QString &polish, const QString &english);
    // The same for UTF-8 literals.
    static QString pick(const char *polish, const char *english);

    // Shared texts with numbers and names. Counts follow Polish plural forms.
    static QString headingTitle(int level);
    static QString syncStatusText(const QString &status);
    static QString wordCountText(int count);
    static QString exportTitle(const QString &noteTitle);
    static QString newSubfolderTitle(const QString &folderName);
    static QString noteCountText(int count);
    static QString importSummaryText(int imported, int total);
    static QString embeddedImagesText(int count);
    static QString autoSaveIntervalText(int seconds);
    static QString trashRetentionText(int days);
    static QString fontSizeText(int size);
    static QString lineSpacingText(const QString &spacing);

    enum class PluralForm { One, Few, Many };
    // Polish plural class of a count: 1 → One; last digit 2–4 except
    // 12–14 → Few; everything else, negatives included → Many.
    static PluralForm polishPluralForm(int count);
};
