/*
 * Holds the interface language in one file-level variable and builds shared texts from Polish and
 * English literal pairs at call time. pick chooses between them by the current language; countText
 * adds the number and an ending, by polishPluralForm in Polish and a one/other split in English.
 * Storage strings map both ways through one RawValueTable, while fromStoredValue is a looser
 * reading that never fails.
 */
#include "Base/AppLanguage.h"

#include "Base/RawValueTable.h"

namespace {

// Polish until setCurrent runs, so texts built before the setting is read are Polish.
AppLanguage::Language currentLanguage = AppLanguage::Polish;

QString number(int value)
{
    return QString::number(value);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The one-forms carry their own "1"; the others are suffixes after the number, so 5 in Polish
// gives "5 słów" and 1 in English "1 word".
QString countText(int count, const QString &one, const QString &few, const QString &many,
                  const QString &englishOne, const QString &englishMany)
{
    if (AppLanguage::current() == AppLanguage::English)
        return count == 1 ? englishOne : number(count) + englishMany;
    switch (AppLanguage::polishPluralForm(count)) {
    case AppLanguage::PluralForm::One:
        return one;
    case AppLanguage::PluralForm::Few:
        return number(count) + few;
    case AppLanguage::PluralForm::Many:
        // Many leaves the switch to share the final return.
        break;
    }
    return number(count) + many;
}

} // namespace

AppLanguage::Language AppLanguage::current()
{
    return currentLanguage;
}

void AppLanguage::setCurrent(Language language)
{
    currentLanguage = language;
}

AppLanguage::Language AppLanguage::fromStoredValue(const QString &storedValue)
{
    // Unlike fromRawValue this cannot fail: empty or unknown text reads as Polish.
    return storedValue == QLatin1String("en") ? English : Polish;
}

namespace {

const RawValueTable<AppLanguage::Language, QString> &table()
{
    // One table serves both directions, so fromRawValue and rawValue cannot disagree.
    static const RawValueTable<AppLanguage::Language, QString> rows{
        {AppLanguage::Polish, QStringLiteral("pl")},
        {AppLanguage::English, QStringLiteral("en")},
    };
    return rows;
}

} // namespace

std::optional<AppLanguage::Language> AppLanguage::fromRawValue(const QString &raw)
{
    return table().fromRawValue(raw);
}

QString AppLanguage::rawValue(Language language)
{
    return table().rawValue(language);
}

QString AppLanguage::pick(const QString &polish, const QString &english)
{
    return current() == Polish ? polish : english;
}

QString AppLanguage::pick(const char *polish, const char *english)
{
    // The literals are decoded as UTF-8, so Polish letters in plain string literals come through.
    return pick(QString::fromUtf8(polish), QString::fromUtf8(english));
}

AppLanguage::PluralForm AppLanguage::polishPluralForm(int count)
{
    if (count == 1)
        return PluralForm::One;
    // C++ remainders take the sign of the dividend, so negative counts never
    // land in 2..4 and read as "many".
    const int r10 = count % 10;
    // 22 gives r10 2 and r100 22, so Few; 12 gives r10 2 but r100 12, so Many; 102 gives Few; 25
    // and 0 give Many.
    const int r100 = count % 100;
    if (r10 >= 2 && r10 <= 4 && !(r100 >= 12 && r100 <= 14))
        return PluralForm::Few;
    return PluralForm::Many;
}

QString AppLanguage::headingTitle(int level)
{
    return pick(QStringLiteral("Nagłówek "), QStringLiteral("Heading ")) + number(level);
}

QString AppLanguage::syncStatusText(const QString &status)
{
    return pick(QStringLiteral("Status synchronizacji: "), QStringLiteral("Sync status: ")) +
        status;
}

QString AppLanguage::wordCountText(int count)
{
    return countText(count, QStringLiteral("1 słowo"), QStringLiteral(" słowa"),
                     QStringLiteral(" słów"), QStringLiteral("1 word"), QStringLiteral(" words"));
}

QString AppLanguage::exportTitle(const QString &noteTitle)
{
    // An empty title is replaced by the localised word for untitled, so the quotes never enclose
    // nothing.
    const QString title = noteTitle.isEmpty()
        ? pick(QStringLiteral("Bez tytułu"), QStringLiteral("Untitled"))
        : noteTitle;
    return pick(QStringLiteral("Eksport "), QStringLiteral("Export ")) + quoted(title);
}

QString AppLanguage::newSubfolderTitle(const QString &folderName)
{
    return pick(QStringLiteral("Nowy podfolder w "), QStringLiteral("New Subfolder in ")) +
        quoted(folderName);
}

QString AppLanguage::noteCountText(int count)
{
    return countText(count, QStringLiteral("1 notatka"), QStringLiteral(" notatki"),
                     QStringLiteral(" notatek"), QStringLiteral("1 note"),
                     QStringLiteral(" notes"));
}

QString AppLanguage::importSummaryText(int imported, int total)
{
    // The two-argument arg fills %1 and %2 in one pass, so the first number's text is never
    // scanned for the second placeholder.
    return pick(QStringLiteral("Zaimportowano %1 z %2 plików."),
                QStringLiteral("Imported %1 of %2 file(s)."))
        .arg(number(imported), number(total));
}

QString AppLanguage::embeddedImagesText(int count)
{
    // No plural choice here: the English text reads "(s)" and the Polish always takes the form for
    // many.
    return number(count) +
        pick(QStringLiteral(" obrazów osadzonych jako załączniki."),
             QStringLiteral(" image(s) embedded as attachments."));
}

QString AppLanguage::autoSaveIntervalText(int seconds)
{
    // Seconds take a bare "s": 30 gives "Auto-save interval: 30s".
    return pick(QStringLiteral("Autozapis co: "), QStringLiteral("Auto-save interval: ")) +
        number(seconds) + QLatin1Char('s');
}

QString AppLanguage::trashRetentionText(int days)
{
    return pick(QStringLiteral("Opróżniaj kosz po %1 dniach"),
                QStringLiteral("Empty trash after %1 days"))
        .arg(number(days));
}

QString AppLanguage::fontSizeText(int size)
{
    return pick(QStringLiteral("Rozmiar czcionki: "), QStringLiteral("Font size: ")) +
        number(size) + QStringLiteral("px");
}

QString AppLanguage::lineSpacingText(const QString &spacing)
{
    return pick(QStringLiteral("Interlinia: "), QStringLiteral("Line spacing: ")) + spacing;
}
