/*
 * Builds the report's subject and body around one shared name-and-version line, then joins them
 * into a mailto URL. The support address is checked against a narrow pattern before anything is
 * encoded.
 */
#include "App/ProblemReport.h"

#include <QRegularExpression>

namespace {

QString orQuestionMark(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("?") : value;
}

QString nameAndVersion(const QString &version, const QString &build)
{
    return QStringLiteral("qel Folian ") + orQuestionMark(version) + QStringLiteral(" (") +
        orQuestionMark(build) + QLatin1Char(')');
}

bool isPlainAddress(const QString &address)
{
    // One "@", no spaces and nothing that would start a query or fragment.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s?#&/:%]+@[^@\\s?#&/:%]+$"));
    return pattern.match(address).hasMatch();
}

} // namespace

namespace ProblemReport {

QString subject(const QString &version, const QString &build)
{
    return nameAndVersion(version, build) + QStringLiteral(" \u2014 feedback");
}

QString body(const QString &version, const QString &build, const QString &systemName)
{
    return QStringLiteral("\n\n---\n") + nameAndVersion(version, build) + QLatin1Char('\n') +
        systemName;
}

QUrl mailtoURL(const QString &supportAddress, const QString &version, const QString &build,
               const QString &systemName)
{
    if (!isPlainAddress(supportAddress))
        return {};
    // Only @ stays literal in the address. Subject and body are encoded with the default set, so
    // spaces, the dash and the newlines become escapes (a newline is %0A). StrictMode then turns
    // anything malformed into an invalid URL.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(supportAddress, "@") +
        "?subject=" + QUrl::toPercentEncoding(subject(version, build)) +
        "&body=" + QUrl::toPercentEncoding(body(version, build, systemName));
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

} // namespace ProblemReport
