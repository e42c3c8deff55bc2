#pragma once

#include <QDateTime>
#include <QString>

// "5 min. ago", "in 2 days": a date relative to now in the largest unit
// that fits, abbreviated, in a locale's words (ICU). The interface language
// plays no part: the phrase follows the system locale.
namespace RelativeDate {

// `locale` is an ICU locale name ("pl_PL", "en_US"); empty for the
// system's.
QString text(const QDateTime &date, const QDateTime &now, const QString &locale = QString());

} // namespace RelativeDate
