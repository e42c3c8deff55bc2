/*
 * Turns the gap between a date and now into ICU's short relative phrase, in the largest whole
 * unit, and picks the locale whose words that phrase uses. When the ICU formatter cannot be built
 * or fails to format, the date falls back to Qt's short format in local time.
 */
#include "Library/RelativeDate.h"

#include "Base/AppLanguage.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>

namespace RelativeDate {

QString text(const QDateTime &date, const QDateTime &now, const QString &locale)
{
    // Positive when the date is after now, so the sign tells formatNumeric whether the phrase is
    // past or future.
    const double seconds = double(now.msecsTo(date)) / 1000.0;
    const double magnitude = std::abs(seconds);
    struct Step
    {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // The largest unit of which there is at least one.
    static const Step steps[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH},
        {7.0 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
        {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
    };
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    // Under a minute the amount stays in seconds. Example: a date 5400 s ago gives -5400, which
    // first fits the hour step, so the amount is trunc(-1.5) = -1, one hour ago.
    double amount = std::trunc(seconds);
    for (const Step &step : steps) {
        if (magnitude >= step.seconds) {
            unit = step.unit;
            amount = std::trunc(seconds / step.seconds);
            break;
        }
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where =
        locale.isEmpty() ? icu::Locale::getDefault() : icu::Locale(locale.toLatin1().constData());
    icu::RelativeDateTimeFormatter formatter(where, nullptr, UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString out;
    if (U_SUCCESS(status)) {
        // Under one second either way reads as now rather than as zero seconds.
        if (magnitude < 1)
            formatter.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, out, status);
        else
            formatter.formatNumeric(amount, unit, out, status);
    }
    if (U_FAILURE(status))
        return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString interfaceLocale(const QString &given)
{
    const QString systemLocale =
        given.isEmpty() ? QString::fromLatin1(icu::Locale::getDefault().getName()) : given;
    const QString language = AppLanguage::rawValue(AppLanguage::current());
    // Keeps only the language part of names such as pl_PL.UTF-8 or en-US; pl_PL.UTF-8 gives pl.
    const QString systemLanguage = systemLocale.section(QLatin1Char('_'), 0, 0)
                                       .section(QLatin1Char('-'), 0, 0)
                                       .section(QLatin1Char('.'), 0, 0);
    if (systemLanguage.compare(language, Qt::CaseInsensitive) == 0)
        return systemLocale;
    return language;
}

} // namespace RelativeDate
