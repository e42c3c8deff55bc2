#pragma once

#include <QString>
#include <QUrl>

// The problem report: a new e-mail to the maker's support address, its
// subject and body naming the version, the build and the system. The texts
// are the same in both interface languages.
namespace ProblemReport {

// "qel Folian V (B) — feedback"; an empty version or build becomes "?".
QString subject(const QString &version, const QString &build);
// Two empty lines, "---", "qel Folian V (B)" and the system's name.
QString body(const QString &version, const QString &build, const QString &systemName);
// The mailto address with subject and body, every character outside the
// unreserved set percent-encoded (UTF-8). Invalid when the support address
// is not a plain address (empty, no "@", or characters that would change
// the URL's meaning).
QUrl mailtoURL(const QString &supportAddress, const QString &version, const QString &build,
               const QString &systemName);

} // namespace ProblemReport
