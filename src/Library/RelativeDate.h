#pragma once

#include <QDateTime>
#include <QString>

// "5 min. ago", "in 2 days": a date relative to now in the largest unit
// that fits, abbreviated, in a locale's words (ICU).
namespace RelativeDate {

// `locale` is an ICU locale name ("pl_PL", "en_US"); empty for the
// system's.
QString text(const QDateTime &date, const QDateTime &now, const QString &locale = QString());

// The locale whose words a note row uses: the phrase sits among the
// interface's texts, so it speaks the interface language. The system's
// locale is taken when it speaks that language too (its regional forms
// stay), else the language's own. An empty `systemLocale` is the system's.
QString interfaceLocale(const QString &systemLocale = QString());

} // namespace RelativeDate
